#pragma once

#include "export/swf/swf_movie.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace quillaby {

class Bitmap;
class Bitmap32;
class Stream;
class TswfMovie;

// A named bitmap object of a movie.
class TSwfObject
{
public:
    TSwfObject(TswfMovie& movie, std::string name);
    const std::string& Name() const { return m_name; }

    // Replace the object's bitmap shape by one built from the picture, its top-left corner at
    // (x, y) pixels. Colour-mapped when the picture has at most 256 colours, else 32-bit.
    void SetBitmap(double x, double y, const Bitmap& bitmap);
    // Always 32-bit; pixels that are not fully opaque keep their alpha but are written black.
    void SetBitmap32(double x, double y, const Bitmap32& picture);

    // Null until a bitmap was set.
    HFObject* Object() const { return m_object.get(); }

private:
    TswfMovie& m_movie;
    std::string m_name;
    std::unique_ptr<HFRectangle> m_object;
};

class TSwfAction
{
public:
    void MakePlay();
    void MakeGotoFrame(std::uint16_t index);
    const HFAction* Action() const { return m_action.get(); }

private:
    std::unique_ptr<HFAction> m_action;
};

// The export command's view of a movie: a current frame on which objects are placed, removed
// and actions added.
class TswfMovie
{
public:
    TswfMovie() = default;
    TswfMovie(const TswfMovie&) = delete;
    TswfMovie& operator=(const TswfMovie&) = delete;

    HFMovie& Movie() { return m_movie; }
    void SetMovieSize(int widthTwips, int heightTwips) { m_movie.SetSize(widthTwips, heightTwips); }
    void SetFrameRate(int framesPerSecond) { m_movie.SetFrameRate(framesPerSecond); }
    int CurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(std::int64_t index);

    void SetBackground(int red, int green, int blue);
    void PutObject(TSwfObject& object);
    void UnplaceObject(TSwfObject& object);
    void AddAction(const TSwfAction& action);

    // Names are compared without regard to case; a new object is registered under its name.
    TSwfObject& FindOrCreateObject(const std::string& name);

    void SaveToStream(Stream& out);
    // Writes through a temporary file renamed over the target; raises when it cannot be created.
    void SaveToFile(const std::string& fileName);

private:
    HFMovie m_movie;
    int m_currentFrame = 0;
    std::unordered_map<std::string, std::unique_ptr<TSwfObject>> m_objects;
};

} // namespace quillaby
