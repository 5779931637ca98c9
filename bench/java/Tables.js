// Tables with Integer keys, as Tables.java, over the same classes written
// in the script: Integer (hashCode, equals, intValue), a Hashtable of
// chained entries that doubles (plus one) past three quarters full, and a
// Vector that doubles; the script has no monitors to take.
var n = typeof SIZE == "number" ? SIZE : 1;

function Integer(value) {
    this.value = value;
}
Integer.prototype.intValue = function () {
    return this.value;
};
Integer.prototype.hashCode = function () {
    return this.value;
};
Integer.prototype.equals = function (other) {
    return other != null && other.constructor == Integer && other.value == this.value;
};

function Entry(hash, key, value, next) {
    this.hash = hash;
    this.key = key;
    this.value = value;
    this.next = next;
}

function bucketOf(hash, length) {
    return (hash & 0x7fffffff) % length;
}

function Hashtable() {
    this.table = new Array(101);
    this.count = 0;
    this.loadFactor = 0.75;
    this.threshold = Math.floor(101 * 0.75);
}
Hashtable.prototype.size = function () {
    return this.count;
};
Hashtable.prototype.find = function (key) {
    var hash = key.hashCode();
    for (var e = this.table[bucketOf(hash, this.table.length)]; e != null; e = e.next) {
        if (e.hash == hash && e.key.equals(key))
            return e;
    }
    return null;
};
Hashtable.prototype.get = function (key) {
    var e = this.find(key);
    return e == null ? null : e.value;
};
Hashtable.prototype.put = function (key, value) {
    var e = this.find(key);
    if (e != null) {
        var old = e.value;
        e.value = value;
        return old;
    }
    if (this.count >= this.threshold)
        this.rehash();
    var hash = key.hashCode();
    var index = bucketOf(hash, this.table.length);
    this.table[index] = new Entry(hash, key, value, this.table[index]);
    this.count++;
    return null;
};
Hashtable.prototype.remove = function (key) {
    var hash = key.hashCode();
    var index = bucketOf(hash, this.table.length);
    for (var e = this.table[index], prev = null; e != null; prev = e, e = e.next) {
        if (e.hash == hash && e.key.equals(key)) {
            if (prev == null)
                this.table[index] = e.next;
            else
                prev.next = e.next;
            this.count--;
            return e.value;
        }
    }
    return null;
};
Hashtable.prototype.rehash = function () {
    var old = this.table;
    var grown = new Array(old.length * 2 + 1);
    for (var i = old.length; i-- > 0;) {
        for (var e = old[i]; e != null;) {
            var next = e.next;
            var index = bucketOf(e.hash, grown.length);
            e.next = grown[index];
            grown[index] = e;
            e = next;
        }
    }
    this.table = grown;
    this.threshold = Math.floor(grown.length * this.loadFactor);
};

function Vector() {
    this.elementData = new Array(10);
    this.elementCount = 0;
}
Vector.prototype.size = function () {
    return this.elementCount;
};
Vector.prototype.ensureCapacity = function (minimum) {
    if (minimum > this.elementData.length) {
        var grown = this.elementData.length * 2;
        var more = new Array(grown > minimum ? grown : minimum);
        for (var i = 0; i < this.elementCount; i++)
            more[i] = this.elementData[i];
        this.elementData = more;
    }
};
Vector.prototype.elementAt = function (index) {
    if (index < 0 || index >= this.elementCount)
        return null;  // the script of this version has no exceptions to throw
    return this.elementData[index];
};
Vector.prototype.addElement = function (o) {
    this.ensureCapacity(this.elementCount + 1);
    this.elementData[this.elementCount++] = o;
};

var sum = 0;
for (var r = 0; r < n; r++) {
    var table = new Hashtable();
    var keys = new Vector();
    for (var i = 0; i < 4000; i++) {
        var key = new Integer((i * 7919 + r) % 3001);
        if (table.put(key, new Integer(i)) == null)
            keys.addElement(key);
    }
    for (var j = 0; j < keys.size(); j++) {
        var key = keys.elementAt(j);
        var value = table.get(key);
        sum = (sum * 31 + value.intValue() + key.intValue()) & 0x3fffffff;
    }
    for (var j = 0; j < keys.size(); j += 3)
        table.remove(keys.elementAt(j));
    sum = (sum + table.size()) & 0x3fffffff;
}
print(sum);
