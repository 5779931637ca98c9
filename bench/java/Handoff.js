// Two tasks hand values through a one-value slot, as Handoff.java: the
// script has no threads, so it runs the two as the VM would, each a step
// function resumed by a scheduler, with a monitor that keeps its owner,
// the tasks waiting to enter and the tasks waiting on it.  put and take
// wait while the slot is full or empty and notify the other side.
var n = (typeof SIZE == "number" ? SIZE : 1) * 1000;

function Monitor() {
    this.owner = null;
    this.entering = [];
    this.waiting = [];
}
Monitor.prototype.enter = function (task) {
    if (this.owner == null) {
        this.owner = task;
        return true;
    }
    this.entering.push(task);
    return false;
};
Monitor.prototype.exit = function () {
    this.owner = this.entering.length > 0 ? this.entering.shift() : null;
    if (this.owner != null)
        ready.push(this.owner);
};
Monitor.prototype.wait = function (task) {
    this.waiting.push(task);
    this.exit();
};
Monitor.prototype.notify = function () {
    if (this.waiting.length > 0)
        this.entering.push(this.waiting.shift());
};

var slot = { value: 0, full: false, monitor: new Monitor() };
var ready = [];

// A task is its next step; each step runs until the task blocks (false)
// or ends (true).  A side enters the monitor, waits while `blocked` says
// so, makes its `move` on the slot, notifies the other side and leaves;
// after each value it lets a ready task run first, as a yield would.
function step() {
    var m = slot.monitor;
    for (;;) {
        if (this.i == n)
            return true;
        if (this.state == 0 && !m.enter(this)) {
            this.state = 1;
            return false;
        }
        if (this.blocked()) {
            this.state = 1;
            m.wait(this);
            return false;
        }
        var v = this.move();
        m.notify();
        m.exit();
        this.done(v);
        this.i++;
        this.state = 0;
        if (ready.length > 0) {
            ready.push(this);
            return false;
        }
    }
}

function Producer() {
    this.i = 0;
    this.state = 0;
}
Producer.prototype.step = step;
Producer.prototype.blocked = function () {
    return slot.full;
};
Producer.prototype.move = function () {
    slot.value = this.i * 7 + 3;
    slot.full = true;
    return 0;
};
Producer.prototype.done = function (v) {
};

function Consumer() {
    this.i = 0;
    this.state = 0;
    this.sum = 0;
}
Consumer.prototype.step = step;
Consumer.prototype.blocked = function () {
    return !slot.full;
};
Consumer.prototype.move = function () {
    slot.full = false;
    return slot.value;
};
Consumer.prototype.done = function (v) {
    this.sum = (this.sum * 31 + v) & 0x3fffffff;
};

var consumer = new Consumer();
ready.push(consumer);
ready.push(new Producer());
while (ready.length > 0) {
    var task = ready.shift();
    task.step();
}
print(consumer.sum);
