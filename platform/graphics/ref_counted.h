#pragma once

#include <cstdint>
#include <utility>

namespace foyer::gfx {

// An object shared by several owners, freed when the last one lets go. Counts start at 1, held by its creator.
class RefCounted {
 public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void AddRef() const { ++references_; }
  void Release() const {
    if (--references_ == 0) delete this;
  }
  uint32_t References() const { return references_; }

 protected:
  virtual ~RefCounted() = default;

 private:
  mutable uint32_t references_ = 1;
};

// One reference to a RefCounted object.
template <typename T>
class RefPtr {
 public:
  RefPtr() = default;
  RefPtr(std::nullptr_t) {}
  // Takes over the creator's reference.
  static RefPtr Adopt(T* object) { return RefPtr(object, 0); }
  // Adds a reference of its own.
  explicit RefPtr(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~RefPtr() {
    if (object_ != nullptr) object_->Release();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const RefPtr& other) const { return object_ == other.object_; }

 private:
  RefPtr(T* object, int) : object_(object) {}
  T* object_ = nullptr;
};

}  // namespace foyer::gfx
