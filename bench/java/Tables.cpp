// Tables with int keys, as Tables.java: an unordered_map for the Hashtable
// and a vector for the Vector.
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int sum = 0;
    for (int r = 0; r < n; r++) {
        std::unordered_map<int, int> table;
        std::vector<int> keys;
        for (int i = 0; i < 4000; i++) {
            int key = (i * 7919 + r) % 3001;
            if (table.insert_or_assign(key, i).second)
                keys.push_back(key);
        }
        for (size_t j = 0; j < keys.size(); j++) {
            int key = keys[j];
            sum = (sum * 31 + table[key] + key) & 0x3fffffff;
        }
        for (size_t j = 0; j < keys.size(); j += 3)
            table.erase(keys[j]);
        sum = (sum + static_cast<int>(table.size())) & 0x3fffffff;
    }
    std::printf("%d\n", sum);
    return 0;
}
