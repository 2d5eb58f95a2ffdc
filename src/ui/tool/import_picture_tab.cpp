#include "ui/tool/import_picture_tab.h"

#include "import/import_model.h"

namespace quillaby::ui {

ImportPictureTab::ImportPictureTab(QWidget* parent) : QWidget(parent)
{
    setAccessibleName("Import Picture");
}

void ImportPictureTab::SetModel(ImportModel* model)
{
    m_model = model;
}

bool ImportPictureTab::Accept()
{
    if (m_model)
        m_model->StoreSelection();
    return true;
}

} // namespace quillaby::ui
