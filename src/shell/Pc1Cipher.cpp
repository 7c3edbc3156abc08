#include "shell/Pc1Cipher.h"

#include <array>
#include <cstdint>
#include <utility>

namespace lx::shell {

namespace {

using Word = std::uint16_t;

class Pc1State {
public:
    explicit Pc1State(std::string_view keyText) {
        for (std::size_t i = 0; i < key_.size() && i < keyText.size(); ++i)
            key_[i] = static_cast<std::uint8_t>(keyText[i]);
    }

    // The keystream byte for the next text byte: high byte XOR low byte of the key step's word.
    std::uint8_t NextMask() {
        const Word r = KeyStep();
        return static_cast<std::uint8_t>((r >> 8) ^ (r & 0xFF));
    }

    // The plain byte is folded into the key after each step.
    void Mix(std::uint8_t plain) {
        for (auto& k : key_)
            k ^= plain;
    }

private:
    static Word Mul(Word a, Word b) { return static_cast<Word>(static_cast<std::uint32_t>(a) * b); }

    Word Round() {
        Word d = static_cast<Word>(x_ + k_);
        Word a = w_[k_];
        Word c = 346;
        std::swap(a, s_);
        std::swap(a, d);
        if (a != 0)
            a = Mul(a, 20021);
        std::swap(a, c);
        if (a != 0) {
            a = Mul(a, s_);
            c = static_cast<Word>(a + c);
        }
        std::swap(a, s_);
        a = Mul(a, 20021);
        d = static_cast<Word>(c + d);
        a = static_cast<Word>(a + 1);
        x_ = d;
        w_[k_] = a;
        ++k_;
        return static_cast<Word>(a ^ d);
    }

    Word KeyStep() {
        w_[0] = static_cast<Word>(key_[0] * 256 + key_[1]);
        Word r = Round();
        for (std::size_t j = 1; j < 8; ++j) {
            w_[j] = static_cast<Word>(w_[j - 1] ^ (key_[2 * j] * 256 + key_[2 * j + 1]));
            r ^= Round();
        }
        k_ = 0;
        return r;
    }

    std::array<std::uint8_t, 16> key_{};
    std::array<Word, 8> w_{};
    Word s_ = 0;
    Word x_ = 0;
    std::size_t k_ = 0;
};

} // namespace

std::string Pc1Encipher(std::string_view plain, std::string_view keyText) {
    Pc1State state(keyText);
    std::string out;
    out.reserve(plain.size() * 2);
    for (char ch : plain) {
        const auto p = static_cast<std::uint8_t>(ch);
        const std::uint8_t mask = state.NextMask();
        state.Mix(p);
        const std::uint8_t c = p ^ mask;
        out.push_back(static_cast<char>('a' + (c >> 4)));
        out.push_back(static_cast<char>('a' + (c & 0x0F)));
    }
    return out;
}

std::optional<std::string> Pc1Decipher(std::string_view letters, std::string_view keyText) {
    if (letters.size() % 2 != 0)
        return std::nullopt;
    Pc1State state(keyText);
    std::string out;
    out.reserve(letters.size() / 2);
    for (std::size_t i = 0; i < letters.size(); i += 2) {
        const int hi = letters[i] - 'a';
        const int lo = letters[i + 1] - 'a';
        if (hi < 0 || hi > 15 || lo < 0 || lo > 15)
            return std::nullopt;
        const auto p = static_cast<std::uint8_t>(((hi << 4) | lo) ^ state.NextMask());
        state.Mix(p);
        out.push_back(static_cast<char>(p));
    }
    return out;
}

} // namespace lx::shell
