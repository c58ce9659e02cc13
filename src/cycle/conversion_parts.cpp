#include "cycle/conversion_parts.h"

#include <utility>

namespace kestavo::cycle {

formats::ConversionContext conversionContext(const ConversionParts& parts,
                                             std::string outputFolder) {
  return formats::ConversionContext{.configuration = parts.configuration,
                                    .pressPaths = parts.pressPaths,
                                    .jobState = parts.jobState,
                                    .log = parts.log,
                                    .clock = parts.clock,
                                    .appPath = parts.folders.appPath,
                                    .appDataPath = parts.folders.appDataPath,
                                    .outputFolder = std::move(outputFolder),
                                    .inputFolder = parts.folders.pressReadbackFolder(),
                                    .diskoraSubFormat = parts.diskoraSubFormat,
                                    .sendJob = parts.sendJob,
                                    .previewJob = parts.previewJob,
                                    .files = parts.files,
                                    .clearable = parts.clearable};
}

}  // namespace kestavo::cycle
