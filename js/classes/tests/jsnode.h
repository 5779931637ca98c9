/*
 * jsnode.h: the tests that hold the "standard" cases of the class tables
 * against Node.js itself run a checker script of this folder under node
 * over table files of this folder, and read its summary.
 */
#ifndef JS_CLASSES_TESTS_JSNODE_H
#define JS_CLASSES_TESTS_JSNODE_H

#include <string>
#include <vector>

/* True when node is installed. */
bool js_test_have_node();

/* Runs `node checker files...` and expects it to exit 0 with
 * " 0 disagreements" in its output; with requireCases, also that it
 * checked some case (its output does not start with "0 cases"). */
void js_test_expect_node_agrees(const char *checker, const std::vector<std::string> &files,
                                bool requireCases);

#endif
