#pragma once
// OwnerList: a list that owns its objects, for the world's lists of polymorphic objects (towns,
// camps, units, players, battles, a town's buildings).
//
// The objects live in std::unique_ptr holders, so an object keeps its address for its whole life
// (others point at it) and is deleted exactly once, by the list that holds it. Reading the list
// gives plain pointers, so the code that walks it is written as for a vector of pointers:
//
//   for (Town* t : game.towns) ...;      Town* first = game.towns[0];
//   game.towns.push_back(std::make_unique<Town>());          // the list now owns it
//   game.units.remove(unit);                                 // deletes the unit
//   std::unique_ptr<Town> gone = game.towns.extract(town);   // hands it out instead
//
// Seq is the holder sequence: std::vector for lists read by index, std::list where objects are
// added while the list is being walked (a unit's step may create units) so that iterators held
// during the walk stay valid.

#include <cstddef>
#include <iterator>
#include <list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

template <class T, template <class, class> class Seq = std::vector>
class OwnerList {
public:
    using Owner = std::unique_ptr<T>;
    using Storage = Seq<Owner, std::allocator<Owner>>;

    // Walks the holders and yields the objects' plain pointers.
    template <class Base>
    class Iter {
    public:
        using iterator_category = typename std::iterator_traits<Base>::iterator_category;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using reference = T*;
        using pointer = void;

        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        // A const walk from a mutable one.
        template <class Other>
        requires(!std::is_same_v<Other, Base> && std::is_convertible_v<Other, Base>)
            Iter(const Iter<Other>& other)
            : it_(other.base()) {}

        T* operator*() const { return it_->get(); }
        T* operator[](difference_type n) const { return it_[n].get(); }
        Iter& operator++() {
            ++it_;
            return *this;
        }
        Iter operator++(int) { return Iter(it_++); }
        Iter& operator--() {
            --it_;
            return *this;
        }
        Iter operator--(int) { return Iter(it_--); }
        Iter& operator+=(difference_type n) {
            it_ += n;
            return *this;
        }
        Iter& operator-=(difference_type n) {
            it_ -= n;
            return *this;
        }
        friend Iter operator+(Iter a, difference_type n) { return a += n; }
        friend Iter operator+(difference_type n, Iter a) { return a += n; }
        friend Iter operator-(Iter a, difference_type n) { return a -= n; }
        friend difference_type operator-(const Iter& a, const Iter& b) { return a.it_ - b.it_; }
        friend bool operator==(const Iter& a, const Iter& b) { return a.it_ == b.it_; }
        friend auto operator<=>(const Iter& a, const Iter& b) { return a.it_ <=> b.it_; }

        const Base& base() const { return it_; }

    private:
        Base it_{};
    };
    using iterator = Iter<typename Storage::iterator>;
    using const_iterator = Iter<typename Storage::const_iterator>;
    using value_type = T*;
    using size_type = std::size_t;

    OwnerList() = default;
    OwnerList(OwnerList&&) noexcept = default;
    OwnerList& operator=(OwnerList&&) noexcept = default;
    OwnerList(const OwnerList&) = delete;
    OwnerList& operator=(const OwnerList&) = delete;

    size_type size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }
    T* operator[](size_type i) const { return items_[i].get(); }
    T* front() const { return items_.front().get(); }
    T* back() const { return items_.back().get(); }

    // Takes ownership; returns the object.
    template <class U>
    requires std::is_convertible_v<U*, T*> U* push_back(std::unique_ptr<U> object) {
        U* raw = object.get();
        items_.push_back(Owner(std::move(object)));
        return raw;
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> U* insert(const_iterator pos,
                                                     std::unique_ptr<U> object) {
        U* raw = object.get();
        items_.insert(pos.base(), Owner(std::move(object)));
        return raw;
    }

    // Deletes the object at pos; returns the next position.
    iterator erase(const_iterator pos) { return iterator(items_.erase(pos.base())); }
    // Deletes the object when the list holds it; false otherwise.
    bool remove(const T* object) {
        auto it = Find(object);
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }
    void pop_back() { items_.pop_back(); }
    void clear() { items_.clear(); }

    // Hands the object out of the list (null when the list does not hold it).
    std::unique_ptr<T> extract(const T* object) {
        auto it = Find(object);
        if (it == items_.end()) return nullptr;
        Owner owned = std::move(*it);
        items_.erase(it);
        return owned;
    }
    std::unique_ptr<T> extract(const_iterator pos) {
        Owner owned = std::move(const_cast<Owner&>(*pos.base()));
        items_.erase(pos.base());
        return owned;
    }

    // The objects in order, as plain pointers (a snapshot: later changes to the list do not show).
    std::vector<T*> pointers() const {
        std::vector<T*> out;
        out.reserve(items_.size());
        for (const Owner& o : items_) out.push_back(o.get());
        return out;
    }

    bool contains(const T* object) const {
        for (const Owner& o : items_)
            if (o.get() == object) return true;
        return false;
    }

    void swap(OwnerList& other) noexcept { items_.swap(other.items_); }

    // The holders themselves, for code that builds or reorders the list as a whole (the loader).
    Storage& holders() { return items_; }
    const Storage& holders() const { return items_; }

private:
    typename Storage::iterator Find(const T* object) {
        for (auto it = items_.begin(); it != items_.end(); ++it)
            if (it->get() == object) return it;
        return items_.end();
    }

    Storage items_;
};
