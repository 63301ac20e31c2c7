// The ring of blocks: every block reaches every taker in order with its
// size and code, a block is reused only once all have given it back, and a
// stop ends every wait.
#include "chkio/block_ring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace chkio {
namespace {

constexpr unsigned kBlocks = 3;
constexpr size_t kSize = 4;

// Each block holds its number's text, and its size is the number's rest by 4.
void Produce(BlockRing& ring, unsigned blocks) {
  for (unsigned i = 0; i < blocks; ++i) {
    char* block = ring.FreeBlock();
    ASSERT_NE(block, nullptr);
    std::snprintf(block, kSize, "%u", i % 1000);
    ring.Hand(i % kSize);
  }
}

// What a taker saw of 200 blocks: each one's text, taken `most` at a time.
std::vector<std::string> Consume(BlockRing& ring, unsigned taker, unsigned most) {
  std::vector<std::string> seen;
  for (unsigned count; (count = ring.Take(taker, most)) > 0;) {
    EXPECT_LE(count, most);
    for (unsigned i = 0; i < count; ++i) {
      const char* block = ring.Block(taker) + i * kSize;
      unsigned slot = (ring.TakerSlot(taker) + i) % kBlocks;
      EXPECT_EQ(slot, ring.TakerSlot(taker) + i) << "blocks taken at once stand one after another";
      seen.push_back(block);
    }
    // The size is the first block's of those taken.
    EXPECT_EQ(ring.BlockSize(taker), std::stoul(seen[seen.size() - count]) % kSize);
    ring.GiveBack(taker, count);
    if (seen.size() == 200) break;
  }
  return seen;
}

TEST(BlockRing, EveryTakerGetsEveryBlockInOrder) {
  char storage[kBlocks * kSize];
  BlockRing ring;
  ring.Reset(storage, kBlocks, kSize, 2);
  std::vector<std::string> first, second;
  std::thread one([&] { first = Consume(ring, 0, kBlocks); });
  std::thread two([&] { second = Consume(ring, 1, 1); });
  Produce(ring, 200);
  one.join();
  two.join();
  ASSERT_EQ(first.size(), 200u);
  for (unsigned i = 0; i < 200; ++i) {
    EXPECT_EQ(first[i], std::to_string(i % 1000));
  }
  EXPECT_EQ(first, second);
}

TEST(BlockRing, TheEndAndAFailureTravelWithTheBlocks) {
  char storage[kBlocks * kSize];
  BlockRing ring;
  ring.Reset(storage, kBlocks, kSize, 1);
  std::snprintf(ring.FreeBlock(), kSize, "ab");
  ring.Hand(2);
  ring.FreeBlock();
  ring.Hand(0, 162);
  ASSERT_EQ(ring.Take(0, kBlocks), 2u);
  EXPECT_EQ(ring.BlockSize(0), 2u);
  EXPECT_EQ(ring.BlockCode(0), 0);
  ring.GiveBack(0, 1);
  // A block not given back is taken again.
  for (int again = 0; again < 2; ++again) {
    ASSERT_EQ(ring.Take(0, kBlocks), 1u);
    EXPECT_EQ(ring.BlockSize(0), 0u);
    EXPECT_EQ(ring.BlockCode(0), 162);
  }
}

TEST(BlockRing, AStopEndsTheWaitsOfBothSides) {
  char storage[kBlocks * kSize];
  BlockRing ring;
  ring.Reset(storage, kBlocks, kSize, 1);
  unsigned taken = 99;
  std::thread taker([&] { taken = ring.Take(0, 1); });
  ring.Stop();
  taker.join();
  EXPECT_EQ(taken, 0u);

  ring.Reset(storage, kBlocks, kSize, 1);
  for (unsigned i = 0; i < kBlocks; ++i) {
    ring.FreeBlock();
    ring.Hand(kSize);
  }
  char* block = storage;
  std::thread producer([&] { block = ring.FreeBlock(); });  // every block busy
  ring.Stop();
  producer.join();
  EXPECT_EQ(block, nullptr);
  // The blocks handed before the stop are still taken.
  EXPECT_EQ(ring.Take(0, kBlocks), kBlocks);
}

bool g_then_ran = false;
bool Then() { return g_then_ran = true; }

TEST(BlockRing, WhenTakenUpWaitsForTheTaker) {
  char storage[kBlocks * kSize];
  BlockRing ring;
  ring.Reset(storage, kBlocks, kSize, 2);
  ring.FreeBlock();
  ring.Hand(kSize);
  bool result = false;
  std::thread waiter([&] { result = ring.WhenTakenUp(1, Then); });
  ASSERT_EQ(ring.Take(1, 1), 1u);
  ring.GiveBack(1, 1);
  waiter.join();
  EXPECT_TRUE(g_then_ran);
  EXPECT_TRUE(result);
  EXPECT_FALSE(ring.WhenTakenUp(1, nullptr));
}

}  // namespace
}  // namespace chkio
