// String building and searching, as Strings.java.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Each round builds a text of 2000 numbered words, searches it for every fifth number, shifts a
// copy about with memmove and folds positions, hash and length into check.
static int hash(const std::string &s)
{
    int h = 0;
    for (char c : s)
        h = (h * 31 + static_cast<unsigned char>(c)) & 0x3fffffff;
    return h;
}

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int check = 0;
    for (int r = 0; r < n; r++) {
        std::string text;
        for (int i = 0; i < 2000; i++) {
            text += 'w';
            text += std::to_string((i * 7 + r) % 101);
            text += ' ';
        }
        int found = 0;
        for (int k = 0; k < 101; k += 5) {
            // The closing space keeps the search for w5 from matching w50.
            std::string word = "w" + std::to_string(k) + " ";
            std::string::size_type at = text.find(word);
            while (at != std::string::npos) {
                // Index 1 of the match is the number's first digit, added as its character code.
                found = (found + static_cast<int>(at) + text.substr(at, word.size())[1]) & 0x3fffffff;
                at = text.find(word, at + 1);
            }
        }
        std::string moved = text;
        int length = static_cast<int>(moved.size());
        int half = length / 2;
        std::memmove(&moved[half], &moved[0], length - half);
        // Source and destination overlap here, so memcpy would not do.
        std::memmove(&moved[0], &moved[3], half);
        check = (check * 5 + found + hash(moved) + static_cast<int>(moved.rfind('w')) +
                 length) & 0x3fffffff;
    }
    std::printf("%d\n", check);
    return 0;
}
