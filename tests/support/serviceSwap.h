// Swaps a service pointer for the length of a scope: a test puts its own object (a fake, a
// recording subclass, null) behind the pointer and the old one comes back however the test ends.
//
//     zanTest::ServiceSwap<zanPlayer> swap(zanGame::cPlayer, &player);
#pragma once

namespace zanTest {

template <typename T> class ServiceSwap {
  public:
    ServiceSwap(T *&pointer, T *replacement) : slot(pointer), previous(pointer) { slot = replacement; }
    ~ServiceSwap() { slot = previous; }
    ServiceSwap(const ServiceSwap &) = delete;
    ServiceSwap &operator=(const ServiceSwap &) = delete;

  private:
    T *&slot;
    T *previous;
};

} // namespace zanTest
