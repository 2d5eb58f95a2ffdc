// The Import Picture page driven as a user drives it: the marquee dragged by its handles, the
// edits typed into, "Select All", the picker, and a GIF conversion through the page.
#include "ui/tool/import_picture_tab.h"

#include "app/document_session.h"
#include "import/image_import.h"
#include "import/import_model.h"
#include "support/recording_prompts.h"
#include "ui/widgets/image_view.h"
#include "ui/widgets/magnifier.h"
#include "ui/widgets/named_color_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillaby::ui {
namespace {

namespace fs = std::filesystem;

// A picture whose every pixel tells where it is.
TColor PixelOf(int x, int y)
{
    // For example, pixel (34, 17) is (68, 51, 100). No two pixels share a colour, so a picked
    // colour marks exactly one pixel.
    return MakeColor(x * 2, y * 3, 100);
}

class ImportPictureTabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The picture is 100 by 80 pixels, each painted with PixelOf.
        model.workImage = Bitmap(100, 80);
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                model.workImage.SetPixel(x, y, PixelOf(x, y));
        model.entries = {"Frame 1"};
        model.selectedEntry = 0;
        // Right and bottom are exclusive: {20, 10, 52, 42} shows in the edits as left 20, top 10,
        // width 32, height 32.
        model.selectionEdits = Rect{20, 10, 52, 42};
        tab.resize(640, 520);
        tab.show();
        tab.SetModel(&model);
        // Pending layout runs here so that At maps picture pixels to where the view actually shows
        // them.
        QCoreApplication::processEvents();
    }

    QWidget* Viewport() const { return tab.view()->viewport(); }
    // Maps a picture pixel to a viewport point at the view's current scale.
    QPoint At(int x, int y) const { return tab.view()->ViewportPointOf(QPoint(x, y)); }
    std::array<int, 4> Edits() const
    {
        return {tab.leftEdit()->value(), tab.topEdit()->value(), tab.widthEdit()->value(),
                tab.heightEdit()->value()};
    }
    static void Type(QSpinBox* edit, const QString& text)
    {
        edit->setFocus();
        // Selecting the spin box's text first makes the typed text replace the value instead of
        // being added to it.
        edit->findChild<QLineEdit*>()->selectAll();
        QTest::keyClicks(edit, text);
    }

    ImportModel model;
    ImportPictureTab tab;
};

TEST_F(ImportPictureTabTest, MarqueeAndEditsFollowEachOther)
{
    EXPECT_TRUE(tab.view()->MarqueeSelected());
    EXPECT_EQ(Edits(), (std::array<int, 4>{20, 10, 32, 32}));

    // The bottom-right handle sits on the marquee's last pixel.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(51, 41));
    QTest::mouseMove(Viewport(), At(61, 46));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(61, 46));
    EXPECT_EQ(Edits(), (std::array<int, 4>{20, 10, 42, 37}));
    EXPECT_EQ(model.selectionEdits.right, 62);

    // Dragging the inside moves it whole.
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, At(30, 20));
    QTest::mouseMove(Viewport(), At(25, 22));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, At(25, 22));
    EXPECT_EQ(Edits(), (std::array<int, 4>{15, 12, 42, 37}));

    // Left 7 keeps the width 42, so right becomes 49. Height 20 from top 12 puts the bottom at 32.
    Type(tab.leftEdit(), "7");
    Type(tab.heightEdit(), "20");
    const Rect& m = tab.view()->Marquee();
    EXPECT_EQ((std::array<int, 4>{m.left, m.top, m.right, m.bottom}),
              (std::array<int, 4>{7, 12, 49, 32}));
    EXPECT_EQ(model.selectionEdits.bottom, 32);

    // Zoomed in, a handle dragged 9 screen pixels moves its edge 3 picture pixels.
    QTest::keyClick(tab.view(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(tab.view(), Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_EQ(tab.view()->Scale(), 3);
    // At scale 3, At(49, 22) is the first screen pixel of the column just past the marquee, so one
    // pixel to the left lands on the right handle. Nine screen pixels are three picture pixels, so
    // the width goes from 42 to 45.
    const QPoint rightHandle = At(49, 22) - QPoint(1, 0);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, rightHandle);
    QTest::mouseMove(Viewport(), rightHandle + QPoint(9, 0));
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, rightHandle + QPoint(9, 0));
    EXPECT_EQ(tab.widthEdit()->value(), 45);
    // The scale goes back to 1 so the picture coordinates below map one to one.
    tab.view()->SetScale(1);

    // A click beside the marquee lets go of it; typing selects it again.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(90, 70));
    EXPECT_FALSE(tab.view()->MarqueeSelected());
    Type(tab.topEdit(), "3");
    EXPECT_TRUE(tab.view()->MarqueeSelected());
    EXPECT_EQ(tab.view()->Marquee().top, 3);
}

TEST_F(ImportPictureTabTest, CtrlDragResizesAboutTheCentre)
{
    // The right handle dragged 10 pixels out with Ctrl held: the left edge goes out as far.
    const QPoint handle = At(51, 25);
    QTest::mousePress(Viewport(), Qt::LeftButton, {}, handle);
    // The move is built by hand because QTest::mouseMove cannot carry a modifier such as Ctrl.
    QMouseEvent move(QEvent::MouseMove, handle + QPoint(10, 0),
                     Viewport()->mapToGlobal(handle + QPoint(10, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    QCoreApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, handle + QPoint(10, 0));
    // With Ctrl, right goes from 52 to 62 and left from 20 to 10, so the width is 52 while top and
    // height stay the same.
    EXPECT_EQ(Edits(), (std::array<int, 4>{10, 10, 52, 32}));
}

TEST_F(ImportPictureTabTest, SelectAllTakesThePictureAndOkChecksTheSelection)
{
    QTest::mouseClick(tab.selectAllButton(), Qt::LeftButton);
    // Select All covers the whole 100 by 80 picture, with the marquee's exclusive right edge at
    // 100.
    EXPECT_EQ(Edits(), (std::array<int, 4>{0, 0, 100, 80}));
    EXPECT_EQ(tab.view()->Marquee().right, 100);
    // Accept copies the checked selection into model.selection.
    EXPECT_TRUE(tab.Accept());
    EXPECT_EQ(model.selection.right, 100);
    EXPECT_EQ(model.selection.bottom, 80);

    const struct
    {
        QSpinBox* edit;
        int value;
        const char* message;
    } invalid[] = {
        {tab.widthEdit(), 0, texts::kEmptySelection},
        {tab.leftEdit(), 120, texts::kSelectionOutside},
    };
    for (const auto& c : invalid) {
        // Select All runs first, so each case starts from a valid selection and breaks only one
        // field.
        QTest::mouseClick(tab.selectAllButton(), Qt::LeftButton);
        c.edit->setValue(c.value);
        EXPECT_FALSE(tab.Accept());
        // The refusal is a message box left as a child of the tab. It is deleted so the next case
        // cannot find the old one.
        auto* box = tab.findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), c.message);
        delete box;
        EXPECT_EQ(model.selection.right, 100) << "a refused selection is not stored";
    }
}

TEST_F(ImportPictureTabTest, PickerTakesTheClickedPixel)
{
    QTest::mouseClick(tab.pickerButton(), Qt::LeftButton);
    ASSERT_TRUE(tab.pickerButton()->isChecked());
    EXPECT_TRUE(tab.view()->PickMode());
    EXPECT_EQ(Viewport()->cursor().shape(), Qt::CrossCursor);
    // Entering pick mode puts the pointer 5 screen pixels right of and below the marquee's
    // top-left corner.
    EXPECT_EQ(QCursor::pos(), Viewport()->mapToGlobal(At(20, 10) + QPoint(5, 5)));

    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(33, 17));
    // The clicked pixel's colour becomes both the model's transparency colour and the colour box's
    // value. Picking then ends and leaves the marquee where it was.
    EXPECT_EQ(model.transparencyColor, PixelOf(33, 17));
    EXPECT_EQ(tab.colorBox()->Color(), PixelOf(33, 17));
    EXPECT_FALSE(tab.pickerButton()->isChecked());
    EXPECT_FALSE(tab.view()->PickMode());
    EXPECT_EQ(tab.view()->Marquee().left, 20) << "a pick does not touch the marquee";

    // From the keyboard: the pixel the picker put the pointer on.
    tab.pickerButton()->toggle();
    QTest::keyClick(tab.view(), Qt::Key_Return);
    // At scale 1 the 5-pixel offset is 5 picture pixels, so Return picks (20+5, 10+5) = (25, 15).
    EXPECT_EQ(model.transparencyColor, PixelOf(25, 15));
    EXPECT_FALSE(tab.pickerButton()->isChecked());
    QTest::mouseClick(tab.pickerButton(), Qt::LeftButton);
    // (33, 17) is picked again to set the colour that will be keyed.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, At(33, 17));

    // Keyed pixels of that colour now show the checkerboard.
    tab.makeTransparentBox()->setChecked(true);
    EXPECT_TRUE(model.makeTransparent);
    const QImage shown = Viewport()->grab(QRect(At(33, 17), QSize(1, 1))).toImage();
    // Only (33, 17) has the keyed colour. Its neighbour (34, 17) shows PixelOf(34, 17) = (68, 51,
    // 100) unchanged.
    EXPECT_EQ(Viewport()->grab(QRect(At(34, 17), QSize(1, 1))).toImage().pixelColor(0, 0),
              QColor(68, 51, 100))
        << "its neighbour shows itself";
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0xB0, 0xB0, 0xB0)) << "grey square (4, 2)";
}

TEST_F(ImportPictureTabTest, MagnifierShowsWhatIsUnderThePointer)
{
    tab.SetZoomLevel(5);
    EXPECT_EQ(tab.magnifier()->Zoom(), 5);
    const QPoint pointer = At(40, 30);
    // Qt drops a move to where the pointer already is, which an earlier test may have left it.
    QTest::mouseMove(Viewport(), pointer + QPoint(3, 3));
    QTest::mouseMove(Viewport(), pointer);
    const QImage loupe = tab.magnifier()->Picture();
    const QSize size = tab.magnifier()->SourceSize();
    ASSERT_EQ(loupe.size(), size);
    // The screen area centred on the pointer, converted to the loupe's format, so the two images
    // compare pixel for pixel.
    const QImage screen =
        Viewport()
            ->grab(QRect(pointer - QPoint(size.width() / 2, size.height() / 2), size))
            .toImage()
            .convertToFormat(loupe.format());
    EXPECT_EQ(loupe, screen);
    // The centre pixel is the one under the pointer: PixelOf(40, 30) = (80, 90, 100).
    EXPECT_EQ(loupe.pixelColor(size.width() / 2, size.height() / 2), QColor(80, 90, 100));
}

TEST(ImportPictureTabSources, ViewFrameListsTheSourceAndShowsTheChosenEntry)
{
    // The corpus directory comes from the build, and the test is skipped when the sample files are
    // not there.
    const fs::path corpus(QUILLABY_CORPUS_DIR);
    if (!fs::exists(corpus / "ico" / "tk-wish.ico"))
        GTEST_SKIP() << "the shared corpus is not beside this checkout";
    const struct
    {
        const char* file;
        const char* pattern; // every entry's text
    } sources[] = {
        {"ico/tk-wish.ico", "^\\d+x\\d+x\\d+$"},
        {"ani/kheel-busy.ani", "^Frame \\d+$"},
    };
    for (const auto& source : sources) {
        SCOPED_TRACE(source.file);
        ImportModel model;
        PrepareImportSource(model, (corpus / source.file).string(), pf32bit, 32);
        ImportPictureTab tab;
        tab.SetModel(&model);
        QComboBox* list = tab.frameList();
        ASSERT_GT(list->count(), 1);
        EXPECT_TRUE(list->isEnabled());
        // The list opens on the entry the model marks as selected.
        EXPECT_EQ(list->currentIndex(), model.selectedEntry);
        for (int i = 0; i < list->count(); ++i)
            EXPECT_TRUE(QRegularExpression(source.pattern).match(list->itemText(i)).hasMatch())
                << list->itemText(i).toStdString();
        // Each entry shows its own picture; an icon's entries differ in size.
        for (int i = 0; i < list->count(); ++i) {
            list->setCurrentIndex(i);
            // Choosing an entry reloads model.workImage, and the view shows that picture at its
            // size.
            EXPECT_EQ(tab.view()->PictureSize(),
                      QSize(model.workImage.Width(), model.workImage.Height()));
            const QStringList size = list->itemText(i).split('x');
            // An icon entry such as "WxHxD" splits into three parts, the first two being width and
            // height. Frame entries split into one part and skip this check.
            if (size.size() == 3)
                EXPECT_EQ(tab.view()->PictureSize(), QSize(size[0].toInt(), size[1].toInt()));
        }
    }
}

// Answers the import dialog with the page: the edits typed in, then OK.
class TypingPrompts : public test::RecordingPrompts
{
public:
    // The values for left, top, width and height, typed in that order.
    std::array<int, 4> edits{};
    // The session calls this when the file it opens needs the import dialog. Returning the tab's
    // Accept result means a refused selection cancels the open.
    bool RunImportDialog(ImportModel& model) override
    {
        ImportPictureTab tab;
        tab.SetModel(&model);
        tab.show();
        QSpinBox* boxes[] = {tab.leftEdit(), tab.topEdit(), tab.widthEdit(), tab.heightEdit()};
        for (int i = 0; i < 4; ++i) {
            boxes[i]->setFocus();
            boxes[i]->findChild<QLineEdit*>()->selectAll();
            QTest::keyClicks(boxes[i], QString::number(edits[static_cast<std::size_t>(i)]));
        }
        return tab.Accept();
    }
};

// The colour of GIF frame k at (x, y), as the script below draws it.
TColor GifPixel(int k, int x, int y)
{
    static const TColor colors[] = {clRed, clLime, clBlue, clYellow, clWhite};
    // Matches the script's colour formula. For example, k = 1, x = 17, y = 9 gives 3 + 1 + 1 = 5,
    // which is 0 mod 5, so red.
    return colors[(x / 5 + y / 5 + k) % 5];
}

TEST(ImportPictureTabConversion, GifFromAnotherToolConvertsTheSelectedPart)
{
    // The process id in the name keeps concurrent runs from sharing the file.
    const fs::path gif = fs::temp_directory_path() /
                         ("import_tab_conversion_" + std::to_string(::getpid()) + ".gif");
    const fs::path script = fs::path(gif).replace_extension(".py");
    // The Python script uses Pillow to write three 40 by 30 frames with durations of 50, 70 and 20
    // ms.
    std::ofstream(script) << "from PIL import Image\n"
                             "colors = [(255,0,0),(0,255,0),(0,0,255),(255,255,0),(255,255,255)]\n"
                             "frames = []\n"
                             "for k in range(3):\n"
                             "    im = Image.new('RGB', (40, 30))\n"
                             "    for y in range(30):\n"
                             "        for x in range(40):\n"
                             "            im.putpixel((x, y), colors[(x // 5 + y // 5 + k) % 5])\n"
                             "    frames.append(im)\n"
                             "frames[0].save('"
                          << gif.string()
                          << "', save_all=True, append_images=frames[1:], duration=[50, 70, 20], "
                             "loop=0)\n";
    const std::string command = "/usr/bin/python3 " + script.string();
    // A non-zero exit, for example when Pillow or python3 is missing, skips the test instead of
    // failing it.
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "Pillow (python3-pil) is not installed";

    TypingPrompts prompts;
    // Selects the part from (10, 5), 20 by 15 pixels.
    prompts.edits = {10, 5, 20, 15};
    DocumentSession session(prompts);
    // Opening the GIF goes through TypingPrompts' import dialog, which types the selection in.
    ASSERT_TRUE(session.OpenNamedFile(gif.string())) << prompts.lastError;
    fs::remove(gif);
    fs::remove(script);

    const TKAniCur& document = session.Document();
    ASSERT_EQ(document.StepCount(), 3);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // The 50, 70 and 20 ms durations are expected as rates of 3, 4 and 1.
        EXPECT_EQ(document.StepRate(k), std::vector<std::uint32_t>({3, 4, 1})[k]);
        Bitmap32 frame;
        document.StepFrame(k).ToBitmap32(frame);
        ASSERT_EQ(frame.Width(), 20);
        ASSERT_EQ(frame.Height(), 15);
        // Both corners and one inside pixel. Frame pixel (x, y) comes from source pixel (10 + x, 5
        // + y); for example, (19, 14) in frame 0 comes from (29, 19), and 5 + 3 + 0 = 8, which is
        // 3 mod 5, so yellow.
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 14}, std::pair{7, 9}}) {
            const TColor want = GifPixel(k, 10 + x, 5 + y);
            // Imported pixels are fully opaque, with alpha 255.
            EXPECT_EQ(frame.Pixel(x, y), Color32Of(want, 255)) << x << "," << y;
        }
    }
}

} // namespace
} // namespace quillaby::ui
