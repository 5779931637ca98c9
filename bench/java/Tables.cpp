// Tables with Integer keys, as Tables.java, over the same classes written
// in C++: Integer (hashCode, equals, intValue as virtual members of an
// object base), a Hashtable of chained entries that doubles (plus one)
// past three quarters full, and a Vector that doubles.  Each round's
// objects are freed with it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Each round fills a Hashtable with Integer keys and values, lists each new key in a Vector, looks
// the listed keys up again and removes every third. The containers hold bare pointers and free
// only their own storage; the Integers belong to main's made vector. Lookups go through the
// virtual hashCode and equals, so equal values match even as different objects.
struct Object {
    virtual ~Object() = default;
    virtual int hashCode() const = 0;
    virtual bool equals(const Object *other) const = 0;
};

struct Integer : Object {
    int value;
    explicit Integer(int v) : value(v) {}
    int intValue() const { return value; }
    int hashCode() const override { return value; }
    bool equals(const Object *other) const override
    {
        // The cast gives null for a null pointer or another class, so either compares unequal.
        const Integer *i = dynamic_cast<const Integer *>(other);
        return i != nullptr && i->value == value;
    }
};

struct Entry {
    int hash;
    Object *key;
    Object *value;
    Entry *next;
};

class Hashtable {
public:
    // The threshold starts at 75, the whole part of 75.75.
    Hashtable() : table_(101, nullptr), threshold_(static_cast<int>(101 * 0.75f)) {}
    ~Hashtable()
    {
        for (Entry *e : table_)
            while (e != nullptr) {
                Entry *next = e->next;
                delete e;
                e = next;
            }
    }
    int size() const { return count_; }
    Object *get(const Object *key) const
    {
        const Entry *e = find(key);
        return e == nullptr ? nullptr : e->value;
    }
    // Replaces the value under an equal key and returns the old one; the entry keeps its first key
    // object. A new key returns null.
    Object *put(Object *key, Object *value)
    {
        if (Entry *e = find(key)) {
            Object *old = e->value;
            e->value = value;
            return old;
        }
        // Growing comes before the bucket is worked out, because the index depends on the table's
        // length.
        if (count_ >= threshold_)
            rehash();
        int hash = key->hashCode();
        int index = bucketOf(hash, static_cast<int>(table_.size()));
        table_[index] = new Entry{hash, key, value, table_[index]};
        count_++;
        return nullptr;
    }
    Object *remove(const Object *key)
    {
        int hash = key->hashCode();
        int index = bucketOf(hash, static_cast<int>(table_.size()));
        for (Entry *e = table_[index], *prev = nullptr; e != nullptr; prev = e, e = e->next) {
            if (e->hash == hash && e->key->equals(key)) {
                (prev == nullptr ? table_[index] : prev->next) = e->next;
                count_--;
                Object *value = e->value;
                delete e;
                return value;
            }
        }
        return nullptr;
    }

private:
    // Clearing the sign bit keeps the remainder from being negative, so a hash of -1 still gives a
    // valid index.
    static int bucketOf(int hash, int length) { return (hash & 0x7fffffff) % length; }
    Entry *find(const Object *key) const
    {
        int hash = key->hashCode();
        for (Entry *e = table_[bucketOf(hash, static_cast<int>(table_.size()))]; e != nullptr; e = e->next)
            if (e->hash == hash && e->key->equals(key))
                return e;
        return nullptr;
    }
    void rehash()
    {
        std::vector<Entry *> grown(table_.size() * 2 + 1, nullptr);
        for (size_t i = table_.size(); i-- > 0;) {
            for (Entry *e = table_[i]; e != nullptr;) {
                Entry *next = e->next;
                int index = bucketOf(e->hash, static_cast<int>(grown.size()));
                // Entries are relinked rather than copied, each at the head of its new chain; next
                // was read first because this line overwrites it.
                e->next = grown[index];
                grown[index] = e;
                e = next;
            }
        }
        table_.swap(grown);
        threshold_ = static_cast<int>(table_.size() * 0.75f);
    }

    std::vector<Entry *> table_;
    int count_ = 0;
    int threshold_;
};

class Vector {
public:
    int size() const { return count_; }
    Object *elementAt(int index) const
    {
        if (index < 0 || index >= count_)
            std::abort();
        return data_[index];
    }
    void addElement(Object *o)
    {
        if (count_ + 1 > static_cast<int>(data_.size()))
            data_.resize(data_.size() * 2);
        data_[count_++] = o;
    }

private:
    // The size is the capacity and count_ the part in use; it must not start at 0, which doubling
    // would leave at 0.
    std::vector<Object *> data_ = std::vector<Object *>(10);
    int count_ = 0;
};

int main(int argc, char **argv)
{
    int n = argc > 1 ? std::atoi(argv[1]) : 1;
    int sum = 0;
    for (int r = 0; r < n; r++) {
        // Declared first and so destroyed last, after the containers that point to its Integers.
        std::vector<std::unique_ptr<Integer>> made;
        Hashtable table;
        Vector keys;
        for (int i = 0; i < 4000; i++) {
            // Since 7919 and 3001 share no factor, the first 3001 keys differ and the other 999
            // replace values: with r at 0, key 0 gets value 0, then 3001.
            Integer *key = made.emplace_back(new Integer((i * 7919 + r) % 3001)).get();
            Integer *value = made.emplace_back(new Integer(i)).get();
            if (table.put(key, value) == nullptr)
                keys.addElement(key);
        }
        for (int j = 0; j < keys.size(); j++) {
            const Integer *key = static_cast<const Integer *>(keys.elementAt(j));
            const Integer *value = static_cast<const Integer *>(table.get(key));
            sum = (sum * 31 + value->intValue() + key->intValue()) & 0x3fffffff;
        }
        // Takes out 1001 of the 3001 keys, leaving 2000.
        for (int j = 0; j < keys.size(); j += 3)
            table.remove(keys.elementAt(j));
        sum = (sum + table.size()) & 0x3fffffff;
    }
    std::printf("%d\n", sum);
    return 0;
}
