#pragma once
// The season's report from a folder of logs: a small static site (index with standings, latest
// results and leaders; a page per team; a page per game with its charts), the whole model as
// JSON, or standings, results and leaders as three CSV files. Pages need no script, font or
// network: they open from the file system, read on a phone and print.

#include <string>
#include <vector>

#include "common/result.h"
#include "logs/season.h"

namespace rw {

struct SeasonReportOptions {
  std::string format = "html";  // html, json, csv
  std::string out;              // the report's folder; empty: the logs' folder's "season"
  std::string title;            // empty: "Season"
  SeasonOptions season;
};

struct SeasonReport {
  Season season;
  std::string folder;              // where it was written
  std::vector<std::string> files;  // the files written, index or season.json first
};

// Builds the season and writes its report. The site replaces an earlier report of ours as one
// step (a folder that holds anything else is refused, so nothing of the user's is lost).
Result<SeasonReport> WriteSeasonReport(const std::string& logFolder, const SeasonReportOptions& options);

}  // namespace rw
