// The store of finished charm tiles.
#include "render/b_CharmKeep.h"

#include <utility>

namespace tme {

size_t CharmKeptTile::Bytes() const {
    return static_cast<size_t>(Mask.sizeInBytes()) + static_cast<size_t>(Colors.sizeInBytes()) +
           static_cast<size_t>(Shadowed.sizeInBytes()) + Covered.size() +
           Spans.size() * sizeof(std::pair<int32_t, int32_t>) + sizeof(CharmKeptTile);
}

CharmKeptTile* CharmTileStore::Find(const std::string& key) {
    const auto it = map_.find(key);
    if (it == map_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->Tile;
}

void CharmTileStore::Keep(const std::string& key, CharmKeptTile tile) {
    const size_t size = tile.Bytes() + key.size();
    if (size > limit_ / 2) return;
    const auto it = map_.find(key);
    if (it != map_.end()) {
        bytes_ -= it->second->Tile.Bytes() + it->second->Key.size();
        order_.erase(it->second);
        map_.erase(it);
    }
    order_.push_front(Item{key, std::move(tile)});
    map_.emplace(key, order_.begin());
    bytes_ += size;
    Trim();
}

void CharmTileStore::Trim() {
    while (bytes_ > limit_ && !order_.empty()) {
        const Item& last = order_.back();
        bytes_ -= last.Tile.Bytes() + last.Key.size();
        map_.erase(last.Key);
        order_.pop_back();
    }
}

void CharmTileStore::Clear() {
    map_.clear();
    order_.clear();
    bytes_ = 0;
}

void CharmTileStore::SetLimit(size_t bytes) {
    limit_ = bytes;
    Trim();
}

CharmTileStore& CharmTiles() {
    static CharmTileStore store;
    return store;
}

} // namespace tme
