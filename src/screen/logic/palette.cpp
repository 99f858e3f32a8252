/*
 * Reduces a list of pixels to an indexed picture. It counts each distinct colour, sorts the
 * colours by packed value, and either keeps them all as the palette or runs median cut over them
 * to get at most 256 averaged colours. Each distinct pixel colour is then mapped once to its
 * nearest palette entry, and that index is reused for every pixel of the same colour.
 */
#include "screen/logic/palette.h"

#include <algorithm>
#include <unordered_map>

namespace zv::screen {
namespace {

uint32_t Key(Rgb c) {
    // Packs a colour into 24 bits as red, green, blue from high to low, used both as map key and
    // as sort key.
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b;
}

struct Entry {
    Rgb colour;
    uint32_t count;
};

// One box of the median cut: a range of the distinct colours.
struct Box {
    size_t begin, end;
};

int Channel(Rgb c, int ch) {
    return ch == 0 ? c.r : ch == 1 ? c.g : c.b;
}

// The widest channel of a box and its extent.
std::pair<int, int> Widest(const std::vector<Entry>& colours, Box box) {
    // Ties keep the lower channel (red before green before blue), since only a strictly larger
    // extent replaces the best.
    int best = 0, bestExtent = -1;
    for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            lo = std::min(lo, Channel(colours[i].colour, ch));
            hi = std::max(hi, Channel(colours[i].colour, ch));
        }
        if (hi - lo > bestExtent) {
            best = ch;
            bestExtent = hi - lo;
        }
    }
    return {best, bestExtent};
}

Rgb Average(const std::vector<Entry>& colours, Box box) {
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (size_t i = box.begin; i < box.end; ++i) {
        const Entry& e = colours[i];
        r += uint64_t{e.colour.r} * e.count;
        g += uint64_t{e.colour.g} * e.count;
        b += uint64_t{e.colour.b} * e.count;
        n += e.count;
    }
    // Weights each colour by its pixel count and rounds to nearest. n is never 0, because every
    // box holds at least one colour whose count is at least 1.
    return Rgb{static_cast<uint8_t>((r + n / 2) / n), static_cast<uint8_t>((g + n / 2) / n),
               static_cast<uint8_t>((b + n / 2) / n)};
}

std::vector<Rgb> MedianCut(std::vector<Entry> colours) {
    std::vector<Box> boxes{{0, colours.size()}};
    // Stops at 256 boxes or when no box holds two colours. Two distinct colours always differ in
    // some channel, so a chosen box has extent at least 1 and ties go to the earliest box.
    while (boxes.size() < 256) {
        // Split the box with the widest extent that still holds two colours.
        int pick = -1, pickExtent = -1, pickChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2) {
                continue;
            }
            auto [ch, extent] = Widest(colours, boxes[i]);
            if (extent > pickExtent) {
                pick = static_cast<int>(i);
                pickExtent = extent;
                pickChannel = ch;
            }
        }
        if (pick < 0) {
            break;
        }
        Box box = boxes[pick];
        auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [ch = pickChannel](const Entry& a, const Entry& b) {
            return Channel(a.colour, ch) < Channel(b.colour, ch);
        });
        // The median by pixel count, keeping both halves non-empty.
        uint64_t total = 0;
        for (auto it = first; it != last; ++it) {
            total += it->count;
        }
        uint64_t seen = 0;
        // The cut lies between begin+1 and end-1, so neither half is empty. Counts 1, 1, 10 give
        // seen 1 and then 2, both under half of 12, and the loop ends with the cut at begin+2.
        size_t cut = box.begin + 1;
        for (size_t i = box.begin; i + 1 < box.end; ++i) {
            seen += colours[i].count;
            cut = i + 1;
            if (seen * 2 >= total) {
                break;
            }
        }
        boxes[pick] = Box{box.begin, cut};
        boxes.push_back(Box{cut, box.end});
    }
    std::vector<Rgb> palette;
    palette.reserve(boxes.size());
    for (const Box& box : boxes) {
        palette.push_back(Average(colours, box));
    }
    return palette;
}

uint8_t Nearest(const std::vector<Rgb>& palette, Rgb c) {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = long{palette[i].r} - c.r, dg = long{palette[i].g} - c.g,
                   db = long{palette[i].b} - c.b;
        const long d = dr * dr + dg * dg + db * db;
        // Squared Euclidean distance; ties keep the lower index.
        if (bestDistance < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

}  // namespace

IndexedPicture ReduceColours(const std::vector<Rgb>& pixels) {
    std::unordered_map<uint32_t, uint32_t> counts;
    for (Rgb c : pixels) {
        ++counts[Key(c)];
    }
    std::vector<Entry> colours;
    colours.reserve(counts.size());
    for (auto [key, n] : counts) {
        colours.push_back(Entry{Rgb{static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8),
                                    static_cast<uint8_t>(key)},
                                n});
    }
    // Sorting fixes the order the hash map left unspecified, so the same picture always gives the
    // same palette.
    std::sort(colours.begin(), colours.end(),
              [](const Entry& a, const Entry& b) { return Key(a.colour) < Key(b.colour); });
    IndexedPicture out;
    if (colours.empty()) {
        // With no pixels the result is a single black entry and no indices, which keeps the
        // palette non-empty.
        out.palette.push_back(Rgb{});
        return out;
    }
    if (colours.size() <= 256) {
        for (const Entry& e : colours) {
            out.palette.push_back(e.colour);
        }
    } else {
        out.palette = MedianCut(std::move(colours));
    }
    std::unordered_map<uint32_t, uint8_t> index;
    out.indices.reserve(pixels.size());
    for (Rgb c : pixels) {
        auto [it, fresh] = index.try_emplace(Key(c), 0);
        if (fresh) {
            // With 256 colours or fewer the palette holds each colour exactly, so this finds it at
            // distance 0.
            it->second = Nearest(out.palette, c);
        }
        out.indices.push_back(it->second);
    }
    return out;
}

}  // namespace zv::screen
