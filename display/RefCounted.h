#pragma once
// Counted references for surface-layer objects (devices, surfaces, clippers, palettes).
// Single-threaded: the game touches the display from its one thread only.
#include <cstdint>
#include <utility>

class TRefCounted {
public:
  TRefCounted() = default;
  TRefCounted(const TRefCounted&) = delete;
  TRefCounted& operator=(const TRefCounted&) = delete;
  virtual ~TRefCounted() = default;

  // Both return the count after the change; Release frees the object when it reaches 0.
  std::uint32_t AddRef() { return ++Count; }
  std::uint32_t Release() {
    const std::uint32_t left = --Count;
    if (left == 0) delete this;
    return left;
  }
  std::uint32_t RefCount() const { return Count; }

private:
  std::uint32_t Count = 0;  // objects start unowned; the first TRef takes the first count
};

// Holds one count on a TRefCounted object; dropping the last reference frees the object.
template <class T>
class TRef {
public:
  TRef() = default;
  TRef(std::nullptr_t) {}
  explicit TRef(T* object) : Object(object) { Acquire(); }
  TRef(const TRef& other) : Object(other.Object) { Acquire(); }
  TRef(TRef&& other) noexcept : Object(std::exchange(other.Object, nullptr)) {}
  template <class U>
  TRef(const TRef<U>& other) : Object(other.Get()) { Acquire(); }
  ~TRef() { Reset(); }

  TRef& operator=(const TRef& other) {
    TRef(other).Swap(*this);
    return *this;
  }
  TRef& operator=(TRef&& other) noexcept {
    TRef(std::move(other)).Swap(*this);
    return *this;
  }
  TRef& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }

  T* Get() const { return Object; }
  T* operator->() const { return Object; }
  T& operator*() const { return *Object; }
  explicit operator bool() const { return Object != nullptr; }

  void Reset() {
    if (T* old = std::exchange(Object, nullptr)) old->Release();
  }
  void Reset(T* object) { TRef(object).Swap(*this); }
  void Swap(TRef& other) noexcept { std::swap(Object, other.Object); }

  friend bool operator==(const TRef& a, const TRef& b) { return a.Object == b.Object; }
  friend bool operator==(const TRef& a, std::nullptr_t) { return a.Object == nullptr; }

private:
  void Acquire() {
    if (Object) Object->AddRef();
  }
  T* Object = nullptr;
};
