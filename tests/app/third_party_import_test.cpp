// Pictures and animations written by other programs (Pillow, ImageMagick) open and import.
// Each fixture is made at test time; a missing tool skips its cases.
#include "app/document_session.h"
#include "import/conversions.h"
#include "import/image_import.h"

#include "support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quillaby {
namespace {

namespace fs = std::filesystem;

// True when the shell command exits with status 0.
bool Have(const char* check)
{
    return std::system(check) == 0;
}
// Checked once at start-up. A missing tool turns its cases into skips.
const bool kPillow = Have("/usr/bin/python3 -c 'import PIL' >/dev/null 2>&1");
const bool kMagick = Have("/usr/bin/convert -version >/dev/null 2>&1");

class ThirdPartyTest : public ::testing::Test
{
protected:
    // Full path of a file in this test's fixture folder.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs a Pillow script with `d` bound to the fixture folder.
    void Pillow(const std::string& script)
    {
        // The script sits inside double quotes, so scripts use single quotes only. Newlines pass
        // through for multi-line scripts.
        const std::string command = "/usr/bin/python3 -c \"from PIL import Image, ImageDraw; d='" +
                                    m_dir.Path().string() + "'; " + script + "\"";
        // ASSERT inside a helper returns from the helper only; the test goes on.
        ASSERT_EQ(std::system(command.c_str()), 0) << script;
    }
    void Magick(const std::string& arguments)
    {
        // Runs inside the fixture folder so relative output names land there.
        const std::string command =
            "cd '" + m_dir.Path().string() + "' && /usr/bin/convert " + arguments;
        ASSERT_EQ(std::system(command.c_str()), 0) << arguments;
    }

    test::TemporaryFolder m_dir;
};

// One fixture: how it is made, and what the imported frame must look like.
struct ImportCase
{
    const char* file;
    bool magick; // made by ImageMagick, else by Pillow
    const char* recipe;
    PixelFormat expected; // the frame's format in a 24-bit document
    int opaqueX, opaqueY;
    TColor color;                 // expected at (opaqueX, opaqueY)
    // -1 means the fixture has no transparent pixel to check.
    int clearX = -1, clearY = -1; // a transparent pixel, when there is one
};

TEST_F(ThirdPartyTest, EveryPictureKindImportsIntoAFrame)
{
    // trns.png makes palette entry 0 transparent yet imports as 24-bit. multi.cur is an
    // ImageMagick ICO whose header type byte at offset 2 is set to 2, the CUR type.
    const ImportCase cases[] = {
        {"alpha.png", false,
         "im=Image.new('RGBA',(32,32),(255,0,0,255)); im.putpixel((0,0),(0,0,0,0)); "
         "im.save(d+'/alpha.png')",
         pf32bit, 5, 5, clRed, 0, 0},
        {"trns.png", false,
         "im=Image.new('P',(32,32),1); im.putpalette([0,0,0, 0,0,255]+[0]*762); "
         "im.putpixel((0,0),0); "
         "im.save(d+'/trns.png', transparency=0)",
         pf24bit, 5, 5, clBlue, 0, 0},
        {"photo.jpg", false, "Image.new('RGB',(32,32),(0,200,0)).save(d+'/photo.jpg', quality=100)",
         pf24bit, 5, 5, MakeColor(0, 200, 0)},
        {"one.bmp", true, "-size 32x32 xc:white -type bilevel -depth 1 BMP3:one.bmp", pf24bit, 5, 5,
         clWhite},
        {"four.bmp", true, "-size 32x32 xc:blue -type palette -colors 16 -depth 4 BMP3:four.bmp",
         pf24bit, 5, 5, clBlue},
        {"eight.bmp", false, "Image.new('P',(32,32),3).save(d+'/eight.bmp')", pf24bit, 5, 5,
         MakeColor(3, 3, 3)}, // Pillow's default palette is a grey ramp
        {"rgb.bmp", false, "Image.new('RGB',(32,32),(9,8,7)).save(d+'/rgb.bmp')", pf24bit, 5, 5,
         MakeColor(9, 8, 7)},
        {"rgba.bmp", true, "-size 32x32 xc:'rgba(0,0,255,1)' -define bmp:format=bmp4 rgba.bmp",
         pf24bit, 5, 5, clBlue},
        {"rgb.psd", true, "-size 32x32 xc:'rgb(10,20,30)' rgb.psd", pf24bit, 5, 5,
         MakeColor(10, 20, 30)},
        {"rgba.psd", true,
         "-size 32x32 xc:'rgba(10,20,30,1)' -fill none -draw 'point 0,0' rgba.psd", pf24bit, 5, 5,
         MakeColor(10, 20, 30)},
        {"multi.ico", false,
         "Image.new('RGBA',(48,48),(0,255,0,255)).save(d+'/multi.ico', "
         "sizes=[(16,16),(32,32),(48,48)])",
         pf24bit, 5, 5, clLime},
        {"multi.cur", true,
         "-size 32x32 xc:yellow -define icon:auto-resize=32,16 multi.ico && mv multi.ico multi.cur "
         "&& "
         "printf '\\002' | dd of=multi.cur bs=1 seek=2 conv=notrunc 2>/dev/null",
         pf24bit, 5, 5, clYellow},
    };
    DefaultPrompts prompts;
    DocumentSession session(prompts);
    session.NewCursor(); // 32 x 32, 24 bits
    for (const ImportCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Skips cases whose tool is not installed.
        if (c.magick ? !kMagick : !kPillow)
            continue;
        if (c.magick)
            Magick(c.recipe);
        else
            Pillow(c.recipe);
        ResizeSetting resize{false, ResizeOption::Stretch};
        std::unique_ptr<TKExIcon> frame;
        // A throwing import fails only its own case, and the loop moves on.
        try {
            frame = ImportImageFile(Path(c.file), session.Document(), resize, {});
        }
        catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->GetWidth(), 32);
        EXPECT_EQ(frame->GetHeight(), 32);
        EXPECT_EQ(frame->GetPixelFormat(), c.expected);
        Bitmap32 argb;
        frame->ToBitmap32(argb);
        // The opaque sample must come through at full alpha.
        EXPECT_EQ(argb.Pixel(c.opaqueX, c.opaqueY), Color32Of(c.color, 255));
        if (c.clearX >= 0) {
            // Only alpha is checked on the clear pixel.
            EXPECT_EQ(AlphaOf32(argb.Pixel(c.clearX, c.clearY)), 0);
        }
    }
}

TEST_F(ThirdPartyTest, AnimatedGifsFromOtherProgramsConvert)
{
    if (!kPillow)
        GTEST_SKIP() << "Pillow is not installed";
    // An optimised GIF: Pillow stores the later frames as the small rectangles that change.
    Pillow("frames=[]\n"
           "for i in range(4):\n"
           "    im=Image.new('RGB',(40,30),(255,255,255)); "
           "ImageDraw.Draw(im).rectangle([i*8,5,i*8+6,12],fill=(200,0,0)); frames.append(im)\n"
           "frames[0].save(d+'/pil.gif', save_all=True, append_images=frames[1:], "
           "duration=[50,100,30,70], loop=0, optimize=True)");
    const auto doc = ConvertAnimatedGif(Path("pil.gif"), {});
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->StepCount(), 4);
    // Rates are in sixtieths of a second, so 100 ms gives 6.
    EXPECT_EQ(doc->StepRate(1), 6u); // 10/100 s
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        Bitmap flat;
        doc->StepFrame(s).AssignTo(flat);
        ASSERT_EQ(flat.Width(), 40);
        // Step s draws its red rectangle over x s*8 to s*8+6 and y 5 to 12, so its centre column
        // at row 8 must be red.
        EXPECT_EQ(flat.Pixel(s * 8 + 3, 8), MakeColor(200, 0, 0));
        // (39,29) lies outside every rectangle, so it keeps the first frame's white only if later
        // partial frames are drawn over earlier ones.
        EXPECT_EQ(flat.Pixel(39, 29), clWhite); // the unchanged background is still there
        if (s > 0) {
            EXPECT_EQ(flat.Pixel((s - 1) * 8 + 3, 20), clWhite);
        }
    }
    if (!kMagick)
        return;
    // Three 20×20 frames, red, blue, red, with a delay of 20 and optimised layers.
    Magick("-delay 20 -size 20x20 xc:red xc:blue xc:red -loop 0 -layers optimize im.gif");
    const auto magick = ConvertAnimatedGif(Path("im.gif"), {});
    ASSERT_TRUE(magick);
    EXPECT_EQ(magick->StepCount(), 3);
    // Three steps share two stored frames: step 2 reuses frame 0.
    EXPECT_EQ(magick->FrameCount(), 2); // the third picture repeats the first
    Bitmap third;
    magick->StepFrame(2).AssignTo(third);
    EXPECT_EQ(third.Pixel(10, 10), clRed);
}

} // namespace
} // namespace quillaby
