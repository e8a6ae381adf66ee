#pragma once
// An ordered list with O(1) removal. A removed entry leaves an empty slot that a
// later compaction closes, so what stays keeps its order and nothing is shifted
// per removal. Entries know their own slot through the `slotOf` accessor given to
// each call that moves them.
#include <cstddef>
#include <utility>
#include <vector>

namespace plk {

template <class P>  // a pointer type: raw or shared
class SlotList {
public:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    std::size_t add(P item) {
        items_.push_back(std::move(item));
        return items_.size() - 1;
    }
    // Empties the slot; walks skip it from now on.
    void remove(std::size_t slot) {
        if (slot >= items_.size() || !items_[slot]) return;
        items_[slot] = P{};
        ++holes_;
    }
    // Closes the empty slots once they are at least half of the list, telling each
    // moved entry its new slot. Amortised O(1) per removal. Never during a walk.
    template <class SetSlot>
    void compactIfSparse(SetSlot&& setSlot) {
        if (holes_ < 16 || holes_ * 2 < items_.size()) return;
        compact(setSlot);
    }
    template <class SetSlot>
    void compact(SetSlot&& setSlot) {
        std::size_t w = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (!items_[i]) continue;
            if (w != i) {
                items_[w] = std::move(items_[i]);
                setSlot(items_[w], w);
            }
            ++w;
        }
        items_.resize(w);
        holes_ = 0;
    }

    // Every filled slot in order.
    template <class Fn>
    void forEach(Fn&& fn) const {
        for (const P& p : items_)
            if (p) fn(p);
    }

    // Slots in order, empty ones included (they read as null).
    std::size_t size() const { return items_.size(); }
    const P& operator[](std::size_t i) const { return items_[i]; }
    std::size_t live() const { return items_.size() - holes_; }
    void clear() {
        items_.clear();
        holes_ = 0;
    }

private:
    std::vector<P> items_;
    std::size_t holes_ = 0;
};

}  // namespace plk
