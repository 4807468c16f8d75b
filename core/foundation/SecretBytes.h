// Fixed-size buffer for key material: wiped before it is dropped, replaced or destroyed, and never
// copied by accident. Used by CCrypto for the data key, the salt and the password-derived key.
// Not thread-safe; the owner serialises access.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string.h>

template <std::size_t N>
class CSecretBytes {
 public:
  static constexpr std::size_t kSize = N;

  CSecretBytes() = default;
  CSecretBytes(const CSecretBytes& other) : m_Bytes(other.m_Bytes), m_bPresent(other.m_bPresent) {}
  CSecretBytes& operator=(const CSecretBytes& other) {
    if (this != &other) {
      m_Bytes = other.m_Bytes;
      m_bPresent = other.m_bPresent;
    }
    return *this;
  }
  ~CSecretBytes() { Clear(); }

  // Zeroes the bytes and marks the buffer as absent.
  void Clear() {
    explicit_bzero(m_Bytes.data(), N);
    m_bPresent = false;
  }
  // Makes the buffer present and zeroed.
  void Allocate() {
    Clear();
    m_bPresent = true;
  }
  // Takes exactly N bytes; the caller checks the length.
  void Assign(std::span<const std::uint8_t, N> bytes) {
    for (std::size_t i = 0; i < N; ++i) m_Bytes[i] = bytes[i];
    m_bPresent = true;
  }

  bool IsPresent() const { return m_bPresent; }
  std::uint8_t* Data() { return m_Bytes.data(); }
  const std::uint8_t* Data() const { return m_Bytes.data(); }
  std::span<const std::uint8_t, N> Bytes() const { return std::span<const std::uint8_t, N>(m_Bytes); }
  std::span<std::uint8_t, N> MutableBytes() { return std::span<std::uint8_t, N>(m_Bytes); }

 private:
  std::array<std::uint8_t, N> m_Bytes{};
  bool m_bPresent = false;
};
