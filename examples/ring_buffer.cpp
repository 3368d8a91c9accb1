// ring_buffer.cpp: a fixed ring of integers, documented with every tag that
// Brindlewright reads. Its pages and their index are in Brindlewright/ next
// to this file.

#include <cstddef>
#include <istream>
#include <ostream>

const size_t kRingSize = 16;

struct Ring {
    int items[kRingSize];
    size_t oldest;  // index of the oldest value
    size_t count;   // values held
};

// @function Ring::Push
// @author&date A. Writer, 2024-03-18
// @description Appends a value behind the newest one.
// @param ring: the ring to append to
// @param value: the value to append
// @return true when the value was appended, false when the ring was full
// @remark A full ring keeps what it holds and refuses the value.
bool Push(Ring* ring, int value)
{
    if (ring->count == kRingSize)
        return false;
    ring->items[(ring->oldest + ring->count) % kRingSize] = value;
    ++ring->count;
    return true;
}

// @function Ring::Pop
// @author&date A. Writer, 2024-03-18
// @description Takes the oldest value out of the ring.
// @param ring: the ring to take from
// @param value: receives the value
// @return false when the ring was empty; value is then left alone
bool Pop(Ring* ring, int* value)
{
    if (ring->count == 0)
        return false;
    *value = ring->items[ring->oldest];
    ring->oldest = (ring->oldest + 1) % kRingSize;
    --ring->count;
    return true;
}

// @function Ring::Clear
// @author&date A. Writer, 2024-03-20
// @description Empties the ring — its values are forgotten, not freed.
// @param ring: the ring to empty
// @remark This page’s texts are UTF-8 (the dash, the quote), so the page is a UTF-8 page.
void Clear(Ring* ring)
{
    ring->oldest = 0;
    ring->count = 0;
}

// @function operator<<
// @author&date A. Writer, 2024-03-19
// @description Writes the ring's values, oldest first, each followed by a space.
// @param out: the stream to write to
// @param ring: the ring to write
// @return out, so that writes can be chained
// @remark Tag texts go into the page as they stand, so they may hold markup: <b>Pop</b> is not called.
std::ostream& operator<<(std::ostream& out, const Ring& ring)
{
    for (size_t i = 0; i < ring.count; ++i)
        out << ring.items[(ring.oldest + i) % kRingSize] << ' ';
    return out;
}

// @function operator>>
// @author&date A. Writer, 2024-03-19
// @description Reads values into the ring until the stream ends or the ring is full.
// @param in: the stream to read from
// @param ring: the ring to fill
// @return in, so that reads can be chained
// @remark Its file name would be operator<<'s, operator__.html: the run numbers it operator__ (2).html.
std::istream& operator>>(std::istream& in, Ring& ring)
{
    int value;
    while (ring.count < kRingSize && in >> value)
        Push(&ring, value);
    return in;
}
