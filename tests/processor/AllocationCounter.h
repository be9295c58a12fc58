#pragma once

#include <cstddef>

namespace vorla::test
{
/** Counts heap allocations made on the calling thread while it is alive. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();
    std::size_t count() const;
};
} // namespace vorla::test
