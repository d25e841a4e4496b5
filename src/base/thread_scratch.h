#pragma once

#include <pthread.h>

#include <new>

namespace lexicomp {

// A T of this thread's own, made at its first use and kept until the thread ends: scratch that
// a pass reuses from call to call, with one per thread as translations are read in parallel.
// Unlike a thread_local object, whose destructor glibc registers with an allocation it aborts
// on when it fails, this throws std::bad_alloc where memory runs out, as any allocation does.
// `Tag` tells the scratches of one type apart.
template <typename T, typename Tag>
T& thread_scratch() {
  struct Key {
    Key() {
      made = pthread_key_create(&key, [](void* held) { delete static_cast<T*>(held); }) == 0;
    }
    pthread_key_t key;
    bool made;
  };
  // A plain pointer needs no destructor, so it costs no registration; the key frees the T.
  static thread_local T* held = nullptr;
  if (held != nullptr) return *held;
  static const Key key;
  if (!key.made) throw std::bad_alloc();
  T* made = new T();
  if (pthread_setspecific(key.key, made) != 0) {
    delete made;
    throw std::bad_alloc();
  }
  held = made;
  return *made;
}

}  // namespace lexicomp
