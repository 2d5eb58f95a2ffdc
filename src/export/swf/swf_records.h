#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace quillaby {

class FSWFStream;

// Every piece of a movie file writes itself into a stream. Values that do not fit their bit
// fields are cut to their low bits, as the bit writer does.
class FObj
{
public:
    virtual ~FObj() = default;
    virtual void WriteToSWFStream(FSWFStream& out) const = 0;
    virtual bool IsShowFrame() const { return false; }
};

// RGB, or RGBA when the alpha flag is set.
class FColor : public FObj
{
public:
    FColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    FColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha);
    void WriteToSWFStream(FSWFStream& out) const override;

    std::uint8_t red, green, blue, alpha;
    bool hasAlpha;
};

// MATRIX; scales and rotate/skew terms are 16.16 fixed point, translations in twips.
class FMatrix : public FObj
{
public:
    static FMatrix Identity();
    static FMatrix ScaleTranslate(std::int32_t scaleX, std::int32_t scaleY, std::int32_t translateX,
                                  std::int32_t translateY);
    void WriteToSWFStream(FSWFStream& out) const override;

    bool hasScale = false;
    std::int32_t scaleX = 0;
    std::int32_t scaleY = 0;
    bool hasRotate = false;
    std::int32_t rotateSkew0 = 0;
    std::int32_t rotateSkew1 = 0;
    std::int32_t translateX = 0;
    std::int32_t translateY = 0;
    bool identity = false;
};

// RECT in twips.
class FRect : public FObj
{
public:
    FRect() = default;
    FRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax)
        : xMin(xMin), xMax(xMax), yMin(yMin), yMax(yMax)
    {
    }
    void WriteToSWFStream(FSWFStream& out) const override;

    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
};

// CXFORMWITHALPHA: terms in red, green, blue, alpha order.
class FCXFormWAlpha : public FObj
{
public:
    void WriteToSWFStream(FSWFStream& out) const override;

    bool hasAddTerms = false;
    bool hasMultTerms = false;
    std::int32_t mult[4] = {256, 256, 256, 256};
    std::int32_t add[4] = {0, 0, 0, 0};
};

// --- actions (inside DoAction) ---

class FActionRecord : public FObj
{
};

class FActionGotoFrame : public FActionRecord
{
public:
    explicit FActionGotoFrame(std::uint16_t frameIndex) : m_frameIndex(frameIndex) {}
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_frameIndex;
};

class FActionPlay : public FActionRecord
{
public:
    void WriteToSWFStream(FSWFStream& out) const override;
};

// --- fill and line styles ---

class FFillStyle : public FObj
{
};

class FFillStyleSolid : public FFillStyle
{
public:
    explicit FFillStyleSolid(FColor color) : m_color(color) {}
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    FColor m_color;
};

class FFillStyleBitmap : public FFillStyle
{
public:
    FFillStyleBitmap(bool repeats, std::uint16_t bitmapId, FMatrix matrix)
        : m_repeats(repeats), m_bitmapId(bitmapId), m_matrix(matrix)
    {
    }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    bool m_repeats;
    std::uint16_t m_bitmapId;
    FMatrix m_matrix;
};

struct FGradRecord
{
    std::uint8_t ratio;
    FColor color;
};

class FGradient : public FObj
{
public:
    void Add(FGradRecord record) { m_records.push_back(record); }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::vector<FGradRecord> m_records;
};

class FFillStyleGradient : public FFillStyle
{
public:
    FFillStyleGradient(bool radial, FMatrix matrix, FGradient gradient)
        : m_radial(radial), m_matrix(matrix), m_gradient(std::move(gradient))
    {
    }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    bool m_radial;
    FMatrix m_matrix;
    FGradient m_gradient;
};

class FLineStyle : public FObj
{
public:
    FLineStyle(std::uint16_t width, FColor color) : m_width(width), m_color(color) {}
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::uint16_t m_width;
    FColor m_color;
};

// A count byte, or the escape byte 255 and a 16-bit count from 255 styles on; then each style.
template <class Style> class FStyleArray : public FObj
{
public:
    // Returns the style's 1-based index, the number shapes refer to it by.
    int Add(std::unique_ptr<Style> style)
    {
        m_styles.push_back(std::move(style));
        return Count();
    }
    int Count() const { return static_cast<int>(m_styles.size()); }
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::vector<std::unique_ptr<Style>> m_styles;
};

using FFillStyleArray = FStyleArray<FFillStyle>;
using FLineStyleArray = FStyleArray<FLineStyle>;

// --- shape records ---

// Shape records share bytes: only the end record closes the last one.
class FShapeRec : public FObj
{
public:
    void SetBitCounts(int fillBits, int lineBits)
    {
        m_fillBits = fillBits;
        m_lineBits = lineBits;
    }

protected:
    int m_fillBits = 0;
    int m_lineBits = 0;
};

class FShapeRecChange : public FShapeRec
{
public:
    void SetMoveTo(std::int32_t x, std::int32_t y);
    void SetFillStyle0(int index);
    void SetFillStyle1(int index);
    void SetLineStyle(int index);
    void SetNewStyles(std::unique_ptr<FFillStyleArray> fills,
                      std::unique_ptr<FLineStyleArray> lines);
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    bool m_stateNewStyles = false;
    bool m_stateLineStyle = false;
    bool m_stateFillStyle1 = false;
    bool m_stateFillStyle0 = false;
    bool m_stateMoveTo = false;
    std::int32_t m_moveX = 0;
    std::int32_t m_moveY = 0;
    int m_fillStyle0 = 0;
    int m_fillStyle1 = 0;
    int m_lineStyle = 0;
    std::unique_ptr<FFillStyleArray> m_newFills;
    std::unique_ptr<FLineStyleArray> m_newLines;
};

class FShapeRecEdgeStraight : public FShapeRec
{
public:
    FShapeRecEdgeStraight(std::int32_t dx, std::int32_t dy) : m_dx(dx), m_dy(dy) {}
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::int32_t m_dx;
    std::int32_t m_dy;
};

class FShapeRecEnd : public FShapeRec
{
public:
    void WriteToSWFStream(FSWFStream& out) const override;
};

// SHAPEWITHSTYLE: the style arrays, the two index widths, and the records.
class FShapeWStyle : public FObj
{
public:
    FShapeWStyle(std::unique_ptr<FFillStyleArray> fills, std::unique_ptr<FLineStyleArray> lines);
    // Tells the record the index widths these style arrays give.
    void AddShapeRec(std::unique_ptr<FShapeRec> record);
    void WriteToSWFStream(FSWFStream& out) const override;

private:
    std::unique_ptr<FFillStyleArray> m_fills;
    std::unique_ptr<FLineStyleArray> m_lines;
    int m_fillBits;
    int m_lineBits;
    std::vector<std::unique_ptr<FShapeRec>> m_records;
};

} // namespace quillaby
