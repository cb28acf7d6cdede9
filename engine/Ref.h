// Intrusive reference counting and the smart handle that owns engine objects.
// An object lives while at least one RefPtr holds it; nobody calls retain/release by hand.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Ref {
  public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    int referenceCount() const { return refs_; }

  private:
    template <class T>
    friend class RefPtr;
    void retain() const { ++refs_; }
    void release() const {
        if (--refs_ == 0) delete this;
    }
    mutable int refs_ = 0;
};

// Owning handle. Copy adds a reference, destruction drops it.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : RefPtr(static_cast<T*>(o.get())) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const RefPtr& o) const { return p_ == o.p_; }
    bool operator==(std::nullptr_t) const { return p_ == nullptr; }
    bool operator==(const T* o) const { return p_ == o; }

  private:
    T* p_ = nullptr;
};

// The one way to create reference-counted objects.
template <class T, class... Args>
RefPtr<T> make(Args&&... args) {
    return RefPtr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class U>
RefPtr<T> dynamicCast(const RefPtr<U>& p) {
    return RefPtr<T>(dynamic_cast<T*>(p.get()));
}

// The engine's text object: notification objects and host results travel as these.
class String : public Ref {
  public:
    explicit String(std::string s = {}) : value_(std::move(s)) {}
    const std::string& str() const { return value_; }
    const char* c_str() const { return value_.c_str(); }
    void set(std::string s) { value_ = std::move(s); }
    // Numbers read from text: a text that is not a number yields 0.
    int intValue() const;
    double doubleValue() const;
    bool boolValue() const;

  private:
    std::string value_;
};

inline RefPtr<String> makeString(std::string s) {
    return make<String>(std::move(s));
}

// Array holding handles to engine objects.
class Array : public Ref {
  public:
    std::size_t count() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void add(RefPtr<Ref> o) { items_.push_back(std::move(o)); }
    void insert(std::size_t i, RefPtr<Ref> o) { items_.insert(items_.begin() + i, std::move(o)); }
    void removeAt(std::size_t i) { items_.erase(items_.begin() + i); }
    void removeObject(const Ref* o);
    void clear() { items_.clear(); }
    const RefPtr<Ref>& at(std::size_t i) const { return items_.at(i); }
    template <class T>
    T* get(std::size_t i) const {
        return dynamic_cast<T*>(items_.at(i).get());
    }
    bool contains(const Ref* o) const;
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<RefPtr<Ref>> items_;
};

// Dictionary of handles keyed by text.
class Dictionary : public Ref {
  public:
    void set(const std::string& key, RefPtr<Ref> o) { items_[key] = std::move(o); }
    Ref* get(const std::string& key) const {
        auto it = items_.find(key);
        return it == items_.end() ? nullptr : it->second.get();
    }
    template <class T>
    T* get(const std::string& key) const {
        return dynamic_cast<T*>(get(key));
    }
    void remove(const std::string& key) { items_.erase(key); }
    std::size_t count() const { return items_.size(); }
    void clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::map<std::string, RefPtr<Ref>> items_;
};

}  // namespace eng
