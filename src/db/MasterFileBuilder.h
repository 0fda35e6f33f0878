#pragma once

#include <QString>
#include <functional>

// Writes new master projects: the nine tables, and optionally demo or
// benchmark rows.  Only the admin tool uses it; the program itself never
// creates tables.  A file is written under a temporary name and renamed when
// complete, so a failure never leaves a half-written master file; a server
// database (the path is a server location) is written in one transaction.
namespace MasterFileBuilder {

enum class Content {
    Template,  // empty tables but for a few standard tasks
    Demo,      // a realistic small business
    Bench      // the large file of the benchmarks
};

struct BenchSize {
    int projects = 2000;
    int tasksPerProject = 20;   // 40,000 estimated tasks
    int logEntries = 200000;
    int materialsUsed = 100000;
    int labour = 500;
    int materials = 2000;
    int clients = 1000;
};

bool create(const QString &path, const QString &password, Content content, bool overwrite, QString *errorText,
            const BenchSize &benchSize = BenchSize());

} // namespace MasterFileBuilder
