#include "engine/render/SoftwareDrawCache.h"

#include "engine/render/SoftwarePictureArena.h"

#include <algorithm>

namespace engine {
namespace {

std::size_t& Total() {
    static std::size_t bytes = 0;
    return bytes;
}

} // namespace

SoftwareDrawCache::Entry::Entry() : image(&SoftwarePictureArena::Pictures()) {}

SoftwareDrawCache::~SoftwareDrawCache() { Clear(); }

void SoftwareDrawCache::Prepare() {
    if (_entries.capacity() < FIRST_ENTRIES)
        _entries.reserve(FIRST_ENTRIES);
    if (_missesNow.capacity() < FIRST_MISSES)
        _missesNow.reserve(FIRST_MISSES);
    if (_missesBefore.capacity() < FIRST_MISSES)
        _missesBefore.reserve(FIRST_MISSES);
}

SoftwareDrawCache::Entry* SoftwareDrawCache::Find(const SoftwareDrawKey& key, std::int64_t frame) {
    for (Entry& e : _entries) {
        if (e.key == key) {
            e.lastUsed = frame;
            return &e;
        }
    }
    return nullptr;
}

SoftwareDrawCache::Entry* SoftwareDrawCache::Admit(const SoftwareDrawKey& key, std::int64_t frame, int width,
                                                   int height) {
    Prepare(); // normally done already, with the texture's first software draw
    if (std::find(_missesBefore.begin(), _missesBefore.end(), key) == _missesBefore.end()) {
        // Remembered up to a bound: a miss beyond it is drawn directly again.
        if (_missesNow.size() < MOST_MISSES &&
            std::find(_missesNow.begin(), _missesNow.end(), key) == _missesNow.end())
            _missesNow.push_back(key);
        return nullptr;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t pixelBytes = pixels * sizeof(std::uint32_t);
    const std::size_t rowBytes = static_cast<std::size_t>(height) * sizeof(SoftwareImage::Row);
    SoftwarePictureArena& arena = SoftwarePictureArena::Pictures();
    // The least recently used entry not drawn in this frame or the last one whose buffers are
    // big enough gives them up: nothing is allocated.
    Entry* reuse = nullptr;
    for (Entry& e : _entries) {
        if (e.lastUsed < frame - 1 && e.image.pixels.capacity() >= pixels &&
            e.image.rows.capacity() >= static_cast<std::size_t>(height) &&
            (reuse == nullptr || e.lastUsed < reuse->lastUsed))
            reuse = &e;
    }
    if (reuse == nullptr) {
        // The same region drawn the same way at another size (a zoom settled, a scale tween
        // ended): its old picture is done with, so the new one takes its place rather than
        // living beside it until it is dropped for idling. With every entry taken, the one idle
        // longest makes way.
        for (Entry& e : _entries)
            if (e.lastUsed < frame - 1 && e.key.source == key.source && e.key.rotation == key.rotation &&
                e.key.flipX == key.flipX && e.key.flipY == key.flipY &&
                (reuse == nullptr || e.lastUsed < reuse->lastUsed))
                reuse = &e;
        if (reuse == nullptr && _entries.size() == MOST_ENTRIES)
            for (Entry& e : _entries)
                if (e.lastUsed < frame - 1 && (reuse == nullptr || e.lastUsed < reuse->lastUsed))
                    reuse = &e;
        if (reuse != nullptr) {
            if (Total() - reuse->accountedBytes + pixelBytes + rowBytes > BUDGET_BYTES)
                return nullptr;
            reuse->image.Release(); // the old buffers go back before the new ones are taken
            Account(*reuse);
            if (!arena.Fits(pixelBytes, rowBytes)) {
                Drop(static_cast<std::size_t>(reuse - _entries.data()));
                return nullptr;
            }
        }
    }
    if (reuse != nullptr) {
        reuse->key = key;
        reuse->lastUsed = frame;
        reuse->generation = 0;
        return reuse;
    }
    if (_entries.size() == MOST_ENTRIES || Total() + pixelBytes + rowBytes > BUDGET_BYTES ||
        !arena.Fits(pixelBytes, rowBytes))
        return nullptr;
    Entry& e = _entries.emplace_back();
    e.key = key;
    e.lastUsed = frame;
    return &e;
}

void SoftwareDrawCache::Drop(std::size_t index) {
    _bytes -= _entries[index].accountedBytes;
    Total() -= _entries[index].accountedBytes;
    if (index + 1 != _entries.size())
        _entries[index] = std::move(_entries.back());
    _entries.pop_back();
}

void SoftwareDrawCache::Account(Entry& entry) {
    const std::size_t now = entry.image.bytes();
    _bytes = _bytes - entry.accountedBytes + now;
    Total() = Total() - entry.accountedBytes + now;
    entry.accountedBytes = now;
}

void SoftwareDrawCache::EndFrame(std::int64_t frame) {
    _missesBefore.swap(_missesNow);
    _missesNow.clear();
    for (std::size_t i = 0; i < _entries.size();) {
        if (_entries[i].lastUsed < frame - IDLE_FRAMES) {
            Drop(i);
        } else {
            ++i;
        }
    }
}

void SoftwareDrawCache::Clear() {
    Total() -= _bytes;
    _bytes = 0;
    _entries.clear();
    _missesNow.clear();
    _missesBefore.clear();
}

std::size_t SoftwareDrawCache::totalBytes() { return Total(); }

} // namespace engine
