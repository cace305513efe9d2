#include "engine/render/SoftwareDrawCache.h"

#include <algorithm>

namespace engine {
namespace {

std::size_t& Total() {
    static std::size_t bytes = 0;
    return bytes;
}

} // namespace

SoftwareDrawCache::~SoftwareDrawCache() { Clear(); }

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
    if (std::find(_missesBefore.begin(), _missesBefore.end(), key) == _missesBefore.end()) {
        if (std::find(_missesNow.begin(), _missesNow.end(), key) == _missesNow.end())
            _missesNow.push_back(key);
        return nullptr;
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // The least recently used entry not drawn in this frame or the last one whose buffers are
    // big enough gives them up: no allocation.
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
        // living beside it until it is dropped for idling.
        for (Entry& e : _entries)
            if (e.lastUsed < frame - 1 && e.key.source == key.source && e.key.rotation == key.rotation &&
                e.key.flipX == key.flipX && e.key.flipY == key.flipY &&
                (reuse == nullptr || e.lastUsed < reuse->lastUsed))
                reuse = &e;
        if (reuse != nullptr) {
            const std::size_t bytes = pixels * sizeof(std::uint32_t) +
                                      static_cast<std::size_t>(height) * sizeof(SoftwareImage::Row);
            if (Total() - reuse->accountedBytes + bytes > BUDGET_BYTES)
                return nullptr;
            reuse->image = SoftwareImage{}; // give the old buffers back before the new ones are made
            Account(*reuse);
        }
    }
    if (reuse != nullptr) {
        reuse->key = key;
        reuse->lastUsed = frame;
        reuse->generation = 0;
        return reuse;
    }
    const std::size_t bytes =
        pixels * sizeof(std::uint32_t) + static_cast<std::size_t>(height) * sizeof(SoftwareImage::Row);
    if (Total() + bytes > BUDGET_BYTES)
        return nullptr;
    Entry& e = _entries.emplace_back();
    e.key = key;
    e.lastUsed = frame;
    return &e;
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
            _bytes -= _entries[i].accountedBytes;
            Total() -= _entries[i].accountedBytes;
            if (i + 1 != _entries.size())
                _entries[i] = std::move(_entries.back());
            _entries.pop_back();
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
