#pragma once
// Makes the rows whose data holds a marker fail inside the row conversion as if memory ran out,
// for as long as the object lives.

#include "converter/core/row_conversion.h"

#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace goods::test {

enum class MemoryFailure { BadAlloc, LengthError };

class FailingRow {
public:
    explicit FailingRow(std::string marker, MemoryFailure failure = MemoryFailure::BadAlloc) {
        converter::setRowFaultForTesting([marker = std::move(marker), failure](std::string_view data) {
            if (data.find(marker) == std::string_view::npos) return;
            if (failure == MemoryFailure::BadAlloc) throw std::bad_alloc();
            throw std::length_error("a text past its largest size");
        });
    }
    ~FailingRow() { converter::setRowFaultForTesting({}); }
    FailingRow(const FailingRow&) = delete;
    FailingRow& operator=(const FailingRow&) = delete;
};

}  // namespace goods::test
