/*
 * jsscript.cpp: scripts and the pc-to-line mapping.
 */
#include "jsscript.h"

#include <string.h>

#include "jscntxt.h"
#include "jsdbgapi.h"
#include "jshooks.h"
#include "jssrcnote.h"

JSScript *js_NewScript(JSContext *cx, uint32 length)
{
    uint32 size = (uint32)sizeof(JSScript) + length;
    if (size > 0xFFFF) {
        JS_ReportOutOfMemory(cx);
        return NULL;
    }
    JSScript *script = (JSScript *)JS_malloc(cx, (uint16)size);
    if (!script)
        return NULL;
    memset(script, 0, sizeof *script);
    script->code = (jsbytecode *)(script + 1);
    script->length = length;
    return script;
}

JSScript *js_NewScriptFromCG(JSContext *cx, JSCodeGenerator *cg, JSFunction *fun)
{
    JSTryNote *trynotes;
    if (!js_FinishTakingTryNotes(cx, cg, &trynotes))
        return NULL;
    jssrcnote *notes = js_FinishTakingSrcNotes(cx, cg);
    uint32 length = CG_OFFSET(cg);
    JSScript *script = js_NewScript(cx, length);
    if (!script) {
        JS_free(cx, notes);
        JS_free(cx, trynotes);
        return NULL;
    }
    memcpy(script->code, cg->base, length);
    script->notes = notes;
    script->trynotes = trynotes;
    if (cg->filename) {
        script->filename = JS_strdup(cx, cg->filename);
        if (!script->filename) {
            js_DestroyScript(cx, script);
            return NULL;
        }
    }
    script->lineno = cg->firstLine;
    script->depth = cg->maxStackDepth;
    if (cg->principals) {
        script->principals = cg->principals;
        cg->principals->refcount++;
    }
    if (!notes || !js_InitAtomMap(cx, &script->atomMap, &cg->atomList)) {
        js_DestroyScript(cx, script);
        return NULL;
    }
    JSRuntime *rt = cx->runtime;
    if (rt->newScriptHook) {
        rt->newScriptHook(cx, script->filename, script->lineno, script, fun,
                          rt->newScriptHookData);
    }
    return script;
}

void js_DestroyScript(JSContext *cx, JSScript *script)
{
    JSRuntime *rt = cx->runtime;
    if (rt->destroyScriptHook)
        rt->destroyScriptHook(cx, script, rt->destroyScriptHookData);
    JS_ClearScriptTraps(cx, script);
    js_FreeAtomMap(cx, &script->atomMap);
    if (js_InterpreterHooks && js_InterpreterHooks->destroyScript)
        js_InterpreterHooks->destroyScript(cx, script);
    JS_free(cx, script->filename);
    JS_free(cx, script->notes);
    JS_free(cx, script->trynotes);
    JSPrincipals *principals = script->principals;
    if (principals && --principals->refcount == 0 && principals->destroy)
        principals->destroy(cx, principals);
    JS_free(cx, script);
}

/* Line mapping. */

/* The line after applying a note's line effect. */
static uintn script_note_line(const jssrcnote *sn, uintn lineno)
{
    JSSrcNoteType type = SN_TYPE(sn);
    if (type == SRC_SETLINE)
        return (uintn)js_GetSrcNoteOffset(sn, 0);
    if (type == SRC_NEWLINE)
        return lineno + 1;
    return lineno;
}

jssrcnote *js_GetSrcNote(JSScript *script, jsbytecode *pc)
{
    jssrcnote *sn = script->notes;
    if (!sn || pc < script->code || pc >= script->code + script->length)
        return NULL;
    uint32 target = (uint32)(pc - script->code);
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        if (offset == target && SN_TYPE(sn) < SRC_NEWLINE)
            return sn;
        if (offset > target)
            break;
    }
    return NULL;
}

uintn js_PCToLineNumber(JSScript *script, jsbytecode *pc)
{
    uintn lineno = script->lineno;
    jssrcnote *sn = script->notes;
    if (!sn || !pc)
        return lineno;
    uint32 target = (uint32)(pc - script->code);
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn)) {
        offset += SN_DELTA(sn);
        if (offset > target)
            break;
        lineno = script_note_line(sn, lineno);
    }
    return lineno;
}

jsbytecode *js_LineNumberToPC(JSScript *script, uintn target)
{
    jssrcnote *sn = script->notes;
    if (!sn)
        return NULL;
    uintn lineno = script->lineno;
    uint32 offset = 0;
    for (; !SN_IS_TERMINATOR(sn) && lineno < target; sn = SN_NEXT(sn)) {
        lineno = script_note_line(sn, lineno);
        offset += SN_DELTA(sn);
    }
    return script->code + offset;
}

uintn js_GetScriptLineExtent(JSScript *script)
{
    jssrcnote *sn = script->notes;
    if (!sn)
        return 0;
    uintn lineno = script->lineno;
    for (; !SN_IS_TERMINATOR(sn); sn = SN_NEXT(sn))
        lineno = script_note_line(sn, lineno);
    return (uintn)(lineno - script->lineno + 1);
}

static uintn script_pc_to_line(JSScript *script, jsbytecode *pc)
{
    return js_PCToLineNumber(script, pc);
}

__attribute__((constructor)) static void script_fill_layer_hooks(void)
{
    js_LayerHooks.pcToLineNumber = script_pc_to_line;
}
