#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace quillaby {

// A document's bytes, held by the document, its frames and the history steps that share them.
using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Bytes of one picture: either its own, or a window into a larger buffer that `keeper` keeps
// alive, so a document read from a file can point into the file's bytes instead of copying each
// frame. Reading is the same either way; Mutable() first makes the bytes its own.
class ByteBlock
{
public:
    using value_type = std::uint8_t;
    using iterator = const std::uint8_t*;
    using const_iterator = const std::uint8_t*;

    ByteBlock() = default;
    ByteBlock(std::vector<std::uint8_t> bytes) : m_owned(std::move(bytes)) {} // NOLINT: implicit
    ByteBlock(std::shared_ptr<const void> keeper, std::span<const std::uint8_t> window)
        : m_keeper(std::move(keeper)), m_window(window)
    {
    }

    const std::uint8_t* data() const { return m_keeper ? m_window.data() : m_owned.data(); }
    std::size_t size() const { return m_keeper ? m_window.size() : m_owned.size(); }
    bool empty() const { return size() == 0; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }
    bool Shared() const { return m_keeper != nullptr; }
    // `count` bytes from `offset`: a window into the same buffer when this is one, else a copy.
    ByteBlock Window(std::size_t offset, std::size_t count) const
    {
        if (m_keeper)
            return ByteBlock(m_keeper, m_window.subspan(offset, count));
        return std::vector<std::uint8_t>(data() + offset, data() + offset + count);
    }

    std::vector<std::uint8_t>& Mutable()
    {
        if (m_keeper) {
            m_owned.assign(m_window.begin(), m_window.end());
            m_keeper.reset();
            m_window = {};
        }
        return m_owned;
    }

    friend bool operator==(const ByteBlock& a, const ByteBlock& b)
    {
        return a.size() == b.size() && (a.data() == b.data() || a.empty() ||
                                        std::memcmp(a.data(), b.data(), a.size()) == 0);
    }

private:
    std::vector<std::uint8_t> m_owned;
    std::shared_ptr<const void> m_keeper;
    std::span<const std::uint8_t> m_window;
};

} // namespace quillaby
