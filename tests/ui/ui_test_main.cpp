// The desktop windows' tests run on Qt's offscreen platform unless the caller chose another (the
// labelled group that needs a real X server runs under xvfb-run).
#include "ui/dialogs/help_viewer.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The help window serves the whole run; the program frees it when its event loop ends,
    // which never runs here.
    delete quillaby::ui::HelpWindow::Instance(false);
    return result;
}
