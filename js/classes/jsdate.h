/*
 * jsdate.h: the Date class, its text forms, its date-string parser and the
 * Date exports of the browser shell.
 *
 * A Date object keeps one time value in its private slot: a collected
 * double (a double value, so the collector marks it) counting milliseconds
 * since 1 January 1970 00:00:00 GMT, integral and within +-8.64e15, or NaN
 * for an invalid date.  Every change writes the new number into that same
 * double.  The calendar arithmetic is done on doubles; local time is
 * t + LocalTZA + DaylightSavingTA(t), the zone and daylight-saving offsets
 * coming from the engine's PRMJ_ time family, so every local field (the
 * year included) is read from the same local time value.  LocalTZA is one
 * value for the library, set by each js_InitDateClass from "TZ".
 */
#ifndef ECMAVM16_JSDATE_H
#define ECMAVM16_JSDATE_H

#include "jsprvtd.h"

JS_FRIEND_DATA(JSClass) js_DateClass;

/* Defines the Date constructor on obj; the prototype (itself a Date whose
 * value is NaN), or null after a report. */
JS_FRIEND_API(JSObject *) js_InitDateClass(JSContext *cx, JSObject *obj);

/*
 * The browser shell's exports.  Fields are 16-bit local-time fields: month
 * 0 to 11, day of the month from 1.  A new object carries the Date methods
 * itself; its value is not clipped, nor is what the setters write.  On an
 * object that is not a Date the getters answer 0 and the setters do
 * nothing, without a report; on an invalid date the getters answer 0 too.
 */
JS_FRIEND_API(JSObject *) js_NewDateObject(JSContext *cx, intn year, intn mon, intn mday,
                                           intn hour, intn min, intn sec);
JS_FRIEND_API(intn) js_DateGetYear(JSContext *cx, JSObject *obj);
JS_FRIEND_API(intn) js_DateGetMonth(JSContext *cx, JSObject *obj);
JS_FRIEND_API(intn) js_DateGetDate(JSContext *cx, JSObject *obj);
JS_FRIEND_API(intn) js_DateGetHours(JSContext *cx, JSObject *obj);
JS_FRIEND_API(intn) js_DateGetMinutes(JSContext *cx, JSObject *obj);
JS_FRIEND_API(intn) js_DateGetSeconds(JSContext *cx, JSObject *obj);
/* The year setter starts from 1 January 1970 (local fields of +0) when the
 * date is invalid; the others leave an invalid date alone. */
JS_FRIEND_API(void) js_DateSetYear(JSContext *cx, JSObject *obj, intn year);
JS_FRIEND_API(void) js_DateSetMonth(JSContext *cx, JSObject *obj, intn month);
JS_FRIEND_API(void) js_DateSetDate(JSContext *cx, JSObject *obj, intn date);
JS_FRIEND_API(void) js_DateSetHours(JSContext *cx, JSObject *obj, intn hours);
JS_FRIEND_API(void) js_DateSetMinutes(JSContext *cx, JSObject *obj, intn minutes);
JS_FRIEND_API(void) js_DateSetSeconds(JSContext *cx, JSObject *obj, intn seconds);

#endif
