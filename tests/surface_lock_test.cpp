/*
 * Checks that a scoped surface lock takes the lock when built, gives it back once, and reports a
 * failed attempt instead of claiming a lock. Each test starts with a fresh 8 by 4 surface of
 * 16-bit pixels. A probe that tries to lock the same surface shows from outside whether the lock
 * is still held.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "display/DirectDraw.h"
#include "display/SurfaceLock.h"

namespace {

class SurfaceLockTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(DirectDrawCreate(Device), DD_OK);
    ASSERT_EQ(Device->SetCooperativeLevel(nullptr, CoopNormal), DD_OK);
    ASSERT_EQ(Device->CreateSurface(OffscreenDesc(8, 4, &Rgb565Format), Surface), DD_OK);
  }
  // Whether someone else could lock the surface now.
  bool Free() {
    TSurfaceDesc desc;
    if (Surface->Lock(nullptr, desc, LockWait) != DD_OK) return false;
    // The probe gives its own lock back, or it would change the state it reports.
    Surface->Unlock(desc.Surface);
    return true;
  }
  TRef<TDirectDraw> Device;
  TRef<TSurface> Surface;
};

TEST_F(SurfaceLockTest, HoldsTheLockForItsScopeAndGivesItBackOnEveryWayOut) {
  {
    const TSurfaceLock lock(*Surface);
    ASSERT_TRUE(lock.Locked());
    EXPECT_NE(lock.Desc().Surface, nullptr);
    EXPECT_EQ(lock.Desc().Width, 8u);
    // Eight pixels of two bytes need 16; the pitch may be larger.
    EXPECT_GE(lock.Desc().Pitch, 16);
    EXPECT_FALSE(Free());
  }
  EXPECT_TRUE(Free());

  EXPECT_THROW(
      {
        const TSurfaceLock lock(*Surface);
        throw std::runtime_error("drawing failed");
      },
      std::runtime_error);
  EXPECT_TRUE(Free());
}

TEST_F(SurfaceLockTest, ALostSurfaceIsNotLockedUnlessTheCallerRestoresItBetweenTries) {
  Surface->Lose();
  {
    const TSurfaceLock once(*Surface);
    EXPECT_FALSE(once.Locked());
    EXPECT_EQ(once.Result(), DDERR_SURFACELOST);
  }
  int tries = 0;
  // Returning true ends the tries: the first call sees the loss, restores and asks for another,
  // the second sees success.
  const TSurfaceLock retried(*Surface, [&](HRESULT result) {
    ++tries;
    if (result != DDERR_SURFACELOST) return true;
    Surface->Restore();
    return false;
  });
  EXPECT_TRUE(retried.Locked());
  EXPECT_EQ(tries, 2);
}

TEST_F(SurfaceLockTest, AnEarlyUnlockIsNotRepeatedOverSomeoneElsesLock) {
  std::optional<TSurfaceLock> first(std::in_place, *Surface);
  first->Unlock();
  EXPECT_FALSE(first->Locked());
  const TSurfaceLock second(*Surface);
  ASSERT_TRUE(second.Locked());
  first.reset();
  EXPECT_FALSE(Free()) << "the second lock must still hold";
}

}  // namespace
