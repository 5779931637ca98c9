/*
 * folder.h: the files of a folder, for the tests that replay a committed
 * corpus or run one table per file, read with the C library (a test that
 * only lists a folder need not compile <filesystem>).
 *
 * cvtest_FilesIn lists the regular files of a folder whose names end with
 * the given ending ("" for every file), as FOLDER/NAME paths sorted by name;
 * a folder that cannot be read lists nothing, which the callers' counts
 * catch.  cvtest_ReadFile is a file's bytes, cvtest_Stem a path's file name
 * without its last ending.
 */
#ifndef CVTEST_FOLDER_H
#define CVTEST_FOLDER_H

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

inline std::vector<std::string> cvtest_FilesIn(const std::string &folder, const std::string &ending = "")
{
    std::vector<std::string> files;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return files;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0 ||
            stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        files.push_back(path);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

/* The file's bytes, or "" when it cannot be read. */
inline std::string cvtest_ReadFile(const std::string &path)
{
    std::string data;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
            data.append(buffer, n);
        std::fclose(f);
    }
    return data;
}

/* "dir/name.txt" -> "name". */
inline std::string cvtest_Stem(const std::string &path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

#endif
