#pragma once

#include <cstddef>
#include <vector>

namespace varno {

// A rows x cols table of T in one row-major block. Rows are the unit the hot
// loops work with: row(i) is a plain pointer, and m(i, j) costs one multiply.
template <typename T>
class Matrix {
public:
    Matrix() = default;
    Matrix(int rows, int cols, const T& value = T{})
        : rows_(rows), cols_(cols), data_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), value) {}

    int rows() const { return rows_; }
    int cols() const { return cols_; }

    T& operator()(int i, int j) { return data_[offset(i) + static_cast<std::size_t>(j)]; }
    const T& operator()(int i, int j) const { return data_[offset(i) + static_cast<std::size_t>(j)]; }

    T* row(int i) { return data_.data() + offset(i); }
    const T* row(int i) const { return data_.data() + offset(i); }

    // Adds a row filled with value; for tables whose row count is known only
    // once their rows have been read.
    void add_row(const T& value = T{}) {
        data_.resize(data_.size() + static_cast<std::size_t>(cols_), value);
        ++rows_;
    }

    bool operator==(const Matrix& other) const = default;

private:
    std::size_t offset(int i) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_); }

    int rows_ = 0;
    int cols_ = 0;
    std::vector<T> data_;
};

// The same access over rows x cols of T that somebody else owns, for a table
// that lives inside a larger buffer.
template <typename T>
class MatrixView {
public:
    MatrixView() = default;
    MatrixView(T* data, int cols) : data_(data), cols_(cols) {}

    T& operator()(int i, int j) const { return data_[offset(i) + static_cast<std::size_t>(j)]; }
    T* row(int i) const { return data_ + offset(i); }

private:
    std::size_t offset(int i) const { return static_cast<std::size_t>(i) * static_cast<std::size_t>(cols_); }

    T* data_ = nullptr;
    int cols_ = 0;
};

}  // namespace varno
