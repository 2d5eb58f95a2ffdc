/*
 * Serializes colors, matrices, rectangles, color transforms, actions, fill and line styles and
 * shape records into an FSWFStream. Variable-width fields take their width from the largest value
 * through BitsNeeded and LargestMagnitude. Signed values go out as their two's-complement bits,
 * and PutBits keeps only the low ones. FShapeWStyle owns the style arrays, derives the index
 * widths from their counts and hands them to each record in AddShapeRec, so records must be added
 * there before they are written.
 */
#include "export/swf/swf_records.h"

#include "export/swf/swf_stream.h"

#include <algorithm>

namespace quillaby {
namespace {

// A bit count that its own count field can still express (5-bit fields hold up to 31).
int SignedFieldBits(std::uint32_t magnitude, int largest = 31)
{
    // BitsNeeded adds a sign bit: magnitude 100 has bit width 7, so the field gets 8 bits, enough
    // for -128..127.
    return std::min(BitsNeeded(magnitude, true), largest);
}

std::uint32_t Bits(std::int32_t value)
{
    // The cast keeps the two's-complement pattern, and PutBits writes only its low n bits: -5 is
    // 0xFFFFFFFB, whose low 4 bits 1011 read back as -5 in a 4-bit signed field.
    return static_cast<std::uint32_t>(value);
}

} // namespace

FColor::FColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    : red(red), green(green), blue(blue), alpha(255), hasAlpha(false)
{
}

FColor::FColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha)
    : red(red), green(green), blue(blue), alpha(alpha), hasAlpha(true)
{
}

void FColor::WriteToSWFStream(FSWFStream& out) const
{
    out.PutByte(red);
    out.PutByte(green);
    out.PutByte(blue);
    if (hasAlpha)
        out.PutByte(alpha);
}

FMatrix FMatrix::Identity()
{
    FMatrix matrix;
    matrix.identity = true;
    return matrix;
}

FMatrix FMatrix::ScaleTranslate(std::int32_t scaleX, std::int32_t scaleY, std::int32_t translateX,
                                std::int32_t translateY)
{
    FMatrix matrix;
    matrix.hasScale = true;
    matrix.scaleX = scaleX;
    matrix.scaleY = scaleY;
    matrix.translateX = translateX;
    matrix.translateY = translateY;
    return matrix;
}

void FMatrix::WriteToSWFStream(FSWFStream& out) const
{
    if (identity) {
        // No scale, no rotation, zero-width translation: one zero byte once aligned.
        out.PutBits(0, 7);
        out.AlignToByte();
        return;
    }
    // Scale and rotate each add a flag bit, a 5-bit width and two values; translation has no flag
    // and is always written, at width 1 when both values are 0.
    out.PutBits(hasScale ? 1 : 0, 1);
    if (hasScale) {
        // Each pair gets its own width: scales 65536 and -32768 give magnitude 65536, bit width
        // 17, so 18 bits per value.
        const int n = SignedFieldBits(LargestMagnitude(scaleX, scaleY, 0, 0));
        out.PutBits(static_cast<std::uint32_t>(n), 5);
        out.PutBits(Bits(scaleX), n);
        out.PutBits(Bits(scaleY), n);
    }
    out.PutBits(hasRotate ? 1 : 0, 1);
    if (hasRotate) {
        const int n = SignedFieldBits(LargestMagnitude(rotateSkew0, rotateSkew1, 0, 0));
        out.PutBits(static_cast<std::uint32_t>(n), 5);
        out.PutBits(Bits(rotateSkew0), n);
        out.PutBits(Bits(rotateSkew1), n);
    }
    const int n = SignedFieldBits(LargestMagnitude(translateX, translateY, 0, 0));
    out.PutBits(static_cast<std::uint32_t>(n), 5);
    out.PutBits(Bits(translateX), n);
    out.PutBits(Bits(translateY), n);
    out.AlignToByte();
}

void FRect::WriteToSWFStream(FSWFStream& out) const
{
    // Example: 0..11000 by 0..8000 twips gives largest 11000, 14 bits plus sign is 15, and 5 + 4 ×
    // 15 = 65 bits, padded to 9 bytes.
    const int n = SignedFieldBits(LargestMagnitude(xMin, xMax, yMax, yMin));
    out.PutBits(static_cast<std::uint32_t>(n), 5);
    out.PutBits(Bits(xMin), n);
    out.PutBits(Bits(xMax), n);
    out.PutBits(Bits(yMin), n);
    out.PutBits(Bits(yMax), n);
    out.AlignToByte();
}

void FCXFormWAlpha::WriteToSWFStream(FSWFStream& out) const
{
    std::uint32_t largest = 0;
    for (int i = 0; i < 4; ++i) {
        if (hasMultTerms)
            largest = std::max(largest, LargestMagnitude(mult[i], 0, 0, 0));
        if (hasAddTerms)
            largest = std::max(largest, LargestMagnitude(add[i], 0, 0, 0));
    }
    // This count field is only 4 bits, hence the cap of 15; the default multipliers of 256 need
    // bit width 9 plus sign, 10 bits.
    const int n = SignedFieldBits(largest, 15);
    out.PutBits(hasAddTerms ? 1 : 0, 1);
    out.PutBits(hasMultTerms ? 1 : 0, 1);
    out.PutBits(static_cast<std::uint32_t>(n), 4);
    if (hasMultTerms)
        for (std::int32_t term : mult)
            out.PutBits(Bits(term), n);
    if (hasAddTerms)
        for (std::int32_t term : add)
            out.PutBits(Bits(term), n);
    out.AlignToByte();
}

void FActionGotoFrame::WriteToSWFStream(FSWFStream& out) const
{
    // Action 0x81 carries a 16-bit payload length, here 2 for the frame index word.
    out.PutByte(0x81);
    out.PutWord16(2);
    out.PutWord16(m_frameIndex);
}

void FActionPlay::WriteToSWFStream(FSWFStream& out) const
{
    out.PutByte(0x06);
}

void FFillStyleSolid::WriteToSWFStream(FSWFStream& out) const
{
    out.PutByte(0x00);
    m_color.WriteToSWFStream(out);
}

void FFillStyleBitmap::WriteToSWFStream(FSWFStream& out) const
{
    // The type byte picks repeating (0x40) or non-repeating (0x41) bitmap fill, and the matrix
    // maps the bitmap onto the shape.
    out.PutByte(m_repeats ? 0x40 : 0x41);
    out.PutWord16(m_bitmapId);
    m_matrix.WriteToSWFStream(out);
}

void FGradient::WriteToSWFStream(FSWFStream& out) const
{
    out.PutByte(static_cast<std::uint8_t>(m_records.size()));
    for (const FGradRecord& record : m_records) {
        out.PutByte(record.ratio);
        record.color.WriteToSWFStream(out);
    }
}

void FFillStyleGradient::WriteToSWFStream(FSWFStream& out) const
{
    out.PutByte(m_radial ? 0x12 : 0x10);
    m_matrix.WriteToSWFStream(out);
    m_gradient.WriteToSWFStream(out);
}

void FLineStyle::WriteToSWFStream(FSWFStream& out) const
{
    out.PutWord16(m_width);
    m_color.WriteToSWFStream(out);
}

template <class Style> void FStyleArray<Style>::WriteToSWFStream(FSWFStream& out) const
{
    const int count = Count();
    // Example: 300 styles write 255, then 0x2C 0x01; 254 styles write the single byte 254.
    if (count < 255) {
        out.PutByte(static_cast<std::uint8_t>(count));
    } else {
        out.PutByte(255);
        out.PutWord16(static_cast<std::uint16_t>(count));
    }
    for (const auto& style : m_styles)
        style->WriteToSWFStream(out);
}

// The template's writer is defined only in this file, so these explicit instantiations supply it
// for both array kinds; without them, other files that use the arrays fail to link.
template class FStyleArray<FFillStyle>;
template class FStyleArray<FLineStyle>;

void FShapeRecChange::SetMoveTo(std::int32_t x, std::int32_t y)
{
    m_stateMoveTo = true;
    m_moveX = x;
    m_moveY = y;
}

void FShapeRecChange::SetFillStyle0(int index)
{
    m_stateFillStyle0 = true;
    m_fillStyle0 = index;
}

void FShapeRecChange::SetFillStyle1(int index)
{
    m_stateFillStyle1 = true;
    m_fillStyle1 = index;
}

void FShapeRecChange::SetLineStyle(int index)
{
    m_stateLineStyle = true;
    m_lineStyle = index;
}

void FShapeRecChange::SetNewStyles(std::unique_ptr<FFillStyleArray> fills,
                                   std::unique_ptr<FLineStyleArray> lines)
{
    m_stateNewStyles = true;
    m_newFills = std::move(fills);
    m_newLines = std::move(lines);
}

void FShapeRecChange::WriteToSWFStream(FSWFStream& out) const
{
    // A leading 0 marks a non-edge record, and the flags come in this order while their fields
    // follow in reverse. With no flag set, all six bits are 0, the same as the end record, so a
    // change record needs at least one Set call.
    out.PutBits(0, 1);
    out.PutBits(m_stateNewStyles ? 1 : 0, 1);
    out.PutBits(m_stateLineStyle ? 1 : 0, 1);
    out.PutBits(m_stateFillStyle1 ? 1 : 0, 1);
    out.PutBits(m_stateFillStyle0 ? 1 : 0, 1);
    out.PutBits(m_stateMoveTo ? 1 : 0, 1);
    if (m_stateMoveTo) {
        const int n = SignedFieldBits(LargestMagnitude(m_moveX, m_moveY, 0, 0));
        out.PutBits(static_cast<std::uint32_t>(n), 5);
        out.PutBits(Bits(m_moveX), n);
        out.PutBits(Bits(m_moveY), n);
    }
    // The index widths come from SetBitCounts; a record not added through
    // FShapeWStyle::AddShapeRec has widths 0 and writes no index bits.
    if (m_stateFillStyle0)
        out.PutBits(static_cast<std::uint32_t>(m_fillStyle0), m_fillBits);
    if (m_stateFillStyle1)
        out.PutBits(static_cast<std::uint32_t>(m_fillStyle1), m_fillBits);
    if (m_stateLineStyle)
        out.PutBits(static_cast<std::uint32_t>(m_lineStyle), m_lineBits);
    // A missing array is written as an empty one, which is a single count byte of 0.
    if (m_stateNewStyles) {
        if (m_newFills)
            m_newFills->WriteToSWFStream(out);
        else
            FFillStyleArray().WriteToSWFStream(out);
        if (m_newLines)
            m_newLines->WriteToSWFStream(out);
        else
            FLineStyleArray().WriteToSWFStream(out);
    }
}

void FShapeRecEdgeStraight::WriteToSWFStream(FSWFStream& out) const
{
    // A delta on one axis only is written once, behind a vertical flag, and a zero-length edge
    // counts as vertical.
    const bool general = m_dx != 0 && m_dy != 0;
    const bool vertical = !general && m_dx == 0;
    // The count field stores NumBits - 2 in 4 bits, so NumBits lies in 2..17.
    const int n = std::clamp(BitsNeeded(LargestMagnitude(m_dx, m_dy, 0, 0), true), 2, 17);
    // Example: dx 0, dy -300 gives magnitude 300 and bit width 9, so n is 10; the count field
    // holds 8, then come flags 0 and 1, then 10 bits of -300.
    out.PutBits(1, 1);
    out.PutBits(1, 1);
    out.PutBits(static_cast<std::uint32_t>(n - 2), 4);
    out.PutBits(general ? 1 : 0, 1);
    if (general) {
        out.PutBits(Bits(m_dx), n);
        out.PutBits(Bits(m_dy), n);
    } else {
        out.PutBits(vertical ? 1 : 0, 1);
        out.PutBits(Bits(vertical ? m_dy : m_dx), n);
    }
}

void FShapeRecEnd::WriteToSWFStream(FSWFStream& out) const
{
    // The non-edge flag and five clear state flags; the alignment closes the byte the packed
    // records share.
    out.PutBits(0, 6);
    out.AlignToByte();
}

// Null arrays become empty ones. The widths read m_fills and m_lines, which works only because
// those members are declared first. Indices run 1..count, with 0 meaning none, so 3 styles give 2
// bits (0..3) and no styles give 0 bits.
FShapeWStyle::FShapeWStyle(std::unique_ptr<FFillStyleArray> fills,
                           std::unique_ptr<FLineStyleArray> lines)
    : m_fills(fills ? std::move(fills) : std::make_unique<FFillStyleArray>()),
      m_lines(lines ? std::move(lines) : std::make_unique<FLineStyleArray>()),
      m_fillBits(std::min(BitsNeeded(static_cast<std::uint32_t>(m_fills->Count()), false), 15)),
      m_lineBits(std::min(BitsNeeded(static_cast<std::uint32_t>(m_lines->Count()), false), 15))
{
}

void FShapeWStyle::AddShapeRec(std::unique_ptr<FShapeRec> record)
{
    record->SetBitCounts(m_fillBits, m_lineBits);
    m_records.push_back(std::move(record));
}

void FShapeWStyle::WriteToSWFStream(FSWFStream& out) const
{
    m_fills->WriteToSWFStream(out);
    m_lines->WriteToSWFStream(out);
    // These two 4-bit widths fill one byte after the byte-aligned style arrays, so the records
    // start on a byte boundary and are then packed back to back.
    out.PutBits(static_cast<std::uint32_t>(m_fillBits), 4);
    out.PutBits(static_cast<std::uint32_t>(m_lineBits), 4);
    for (const auto& record : m_records)
        record->WriteToSWFStream(out);
    out.AlignToByte();
}

} // namespace quillaby
