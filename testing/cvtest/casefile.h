/*
 * casefile.h: the one reader of the tests' case files (script tables,
 * golden bytecode, decompiler round trips) and its rewrite mode.
 *
 * A case file is a preamble of free text, then cases:
 *
 *   === case name
 *   @ key words ...        (options; only before the first body line)
 *   body lines ...
 *   --- head               (a section: "---" alone, or "--- " and a head)
 *   section lines ...
 *
 * Every text keeps each of its lines with its LF, so writing the cases
 * back gives the file that was read; a rewrite only changes the texts a
 * caller replaced.  Lines keep their numbers, for messages that point into
 * the file.
 */
#ifndef CVTEST_CASEFILE_H
#define CVTEST_CASEFILE_H

#include <cstddef>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cvtest/folder.h"

/* An "@ key words" line before the body. */
struct cvtest_Option {
    std::string key;
    std::vector<std::string> words;
    std::string line; /* as written, without "@ ", for the rewrite */
};

/* A "---" block after the body; its head is what follows "--- ". */
struct cvtest_Section {
    std::string head;
    size_t line; /* of the "---" line, for messages */
    std::string text;
};

struct cvtest_Case {
    std::string name;
    size_t line; /* of the "===" line, for messages */
    std::vector<cvtest_Option> options;
    std::string body;
    std::vector<cvtest_Section> sections;

    const cvtest_Option *option(const std::string &key) const
    {
        for (const cvtest_Option &o : options) {
            if (o.key == key)
                return &o;
        }
        return nullptr;
    }

    /* The first section whose head is head or starts with head and a
     * space (so "status" finds "--- status 2"); null when there is none. */
    const cvtest_Section *section(const std::string &head) const
    {
        for (const cvtest_Section &s : sections) {
            if (s.head == head || s.head.rfind(head + " ", 0) == 0)
                return &s;
        }
        return nullptr;
    }

    cvtest_Section *section(const std::string &head)
    {
        return const_cast<cvtest_Section *>(std::as_const(*this).section(head));
    }
};

struct cvtest_CaseFile {
    std::string preamble; /* the lines before the first case */
    std::vector<cvtest_Case> cases;
};

inline cvtest_Option cvtest_ParseOption(const std::string &line)
{
    cvtest_Option o;
    o.line = line;
    std::istringstream words(line);
    words >> o.key;
    std::string w;
    while (words >> w)
        o.words.push_back(w);
    return o;
}

/* Reads the cases of a file; a file that cannot be read has none. */
inline cvtest_CaseFile cvtest_ReadCases(const std::string &path)
{
    std::ifstream in(path);
    cvtest_CaseFile file;
    std::string text;
    size_t lineno = 0;
    while (std::getline(in, text)) {
        lineno++;
        if (text.rfind("=== ", 0) == 0) {
            file.cases.push_back({text.substr(4), lineno, {}, "", {}});
            continue;
        }
        if (file.cases.empty()) {
            file.preamble += text + "\n";
            continue;
        }
        cvtest_Case &c = file.cases.back();
        if (text == "---" || text.rfind("--- ", 0) == 0)
            c.sections.push_back({text.size() > 4 ? text.substr(4) : "", lineno, ""});
        else if (!c.sections.empty())
            c.sections.back().text += text + "\n";
        else if (c.body.empty() && text.rfind("@ ", 0) == 0)
            c.options.push_back(cvtest_ParseOption(text.substr(2)));
        else
            c.body += text + "\n";
    }
    return file;
}

/* The text of a case file, as cvtest_ReadCases would read it back. */
inline std::string cvtest_CasesText(const cvtest_CaseFile &file)
{
    std::string out = file.preamble;
    for (const cvtest_Case &c : file.cases) {
        out += "=== " + c.name + "\n";
        for (const cvtest_Option &o : c.options)
            out += "@ " + o.line + "\n";
        out += c.body;
        for (const cvtest_Section &s : c.sections)
            out += (s.head.empty() ? "---" : "--- " + s.head) + "\n" + s.text;
    }
    return out;
}

/* Rewrites a case file (the golden tests' update mode); false when it
 * cannot be written. */
inline bool cvtest_WriteCases(const std::string &path, const cvtest_CaseFile &file)
{
    std::ofstream out(path, std::ios::binary);
    out << cvtest_CasesText(file);
    return static_cast<bool>(out.flush());
}

/* Whether the environment asks golden tests to rewrite their files. */
inline bool cvtest_UpdatingGolden()
{
    return std::getenv("JS_GOLDEN_UPDATE") != nullptr;
}

/* The case files (*.txt) of the folders, sorted, one test per file. */
inline std::vector<std::string> cvtest_CaseFiles(std::initializer_list<const char *> folders)
{
    std::vector<std::string> files;
    for (const char *folder : folders) {
        const std::vector<std::string> found = cvtest_FilesIn(folder, ".txt");
        files.insert(files.end(), found.begin(), found.end());
    }
    std::sort(files.begin(), files.end());
    return files;
}

/* A parameterised test's name: its case file's name without ".txt". */
inline std::string cvtest_CaseFileName(const ::testing::TestParamInfo<std::string> &info)
{
    return cvtest_Stem(info.param);
}

#endif
