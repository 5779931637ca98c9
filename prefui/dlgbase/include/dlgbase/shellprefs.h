/*
 * shellprefs.h: the browser shell's preference interfaces, which the shell
 * answers on the object it aggregates round a category and the pages ask
 * their category for: the current page and the file types
 * (IBrowserPrefs), the fonts of each encoding (IFontPrefs) and the choice
 * of discussions read offline (IOfflinePrefs).  Each method answers 0 on
 * success.  The records are laid out as the shell hands them, unpadded.
 */
#ifndef DLGBASE_SHELLPREFS_H
#define DLGBASE_SHELLPREFS_H

#include "win16/compobj.h"

#pragma pack(push, 1)
/* A file type the shell knows; the records stay the shell's. */
struct FileTypeInfo {
  WORD extensionCount;
  char **extensions;
  char *mimeType;      /* a page's own records: the protocol name */
  BYTE unused10[8];
  char *description;
  BYTE unused22[10];
  DWORD shellType;     /* nonzero for the shell's types */
  BYTE unused36[12];
};
static_assert(sizeof(FileTypeInfo) == 48, "a file type's record is 48 bytes");

/* How one type is handled. */
struct FileTypeHandler {
  WORD code;            /* 50 the browser, 200/600/700 an application, 300 save, 400 a plug-in */
  char command[292];
  WORD askBeforeOpening;
  char *mimeType;       /* filled when a page sends the record */
};
static_assert(sizeof(FileTypeHandler) == 300, "a handler record is 300 bytes");

/* The faces and sizes of one encoding. */
struct FontEncodingInfo {
  char variableFace[32];
  WORD variableSize;
  char fixedFace[32];
  WORD fixedSize;
  WORD showAllFonts;
};
static_assert(sizeof(FontEncodingInfo) == 70, "an encoding's fonts are 70 bytes");
#pragma pack(pop)

/* The shell's walk over its file types: Next gives the next record and
 * answers nonzero when there is none. */
struct IFileTypeEnum : IUnknown {
  virtual HRESULT Next(FileTypeInfo **type) = 0;
};

struct IBrowserPrefs : IUnknown {
  /* The address of the page shown, task-allocated for the caller. */
  virtual HRESULT GetCurrentPage(char **address) = 0;
  virtual HRESULT EnumFileTypes(IFileTypeEnum **types) = 0;
  virtual HRESULT GetFileTypeHandler(FileTypeInfo *type, FileTypeHandler *handler) = 0;
  virtual HRESULT SetFileTypeHandler(FileTypeInfo *type, FileTypeHandler *handler) = 0;
  virtual HRESULT NewFileType(const char *description, const char *extension, const char *mimeType,
                              const char *command, FileTypeInfo **type) = 0;
  virtual HRESULT RemoveFileType(FileTypeInfo *type) = 0;
};

struct IFontPrefs : IUnknown {
  virtual HRESULT GetEncodingCount(DWORD *count) = 0;
  /* The encoding's name, task-allocated for the caller. */
  virtual HRESULT GetEncodingName(DWORD index, char **name) = 0;
  virtual HRESULT GetEncodingFonts(DWORD index, FontEncodingInfo *fonts) = 0;
  virtual HRESULT SetEncodingFonts(DWORD index, FontEncodingInfo *fonts) = 0;
  virtual HRESULT GetCurrentEncoding(DWORD *index) = 0;
};

struct IOfflinePrefs : IUnknown {
  /* Runs the shell's choice of the discussions to download. */
  virtual HRESULT SelectMessages(HWND owner) = 0;
};

#endif
