/*
 * Binds the two Eltromat section formats to the shared section-file writer and reader: each
 * SectionFileFormat constant gives an extension, a template, the "[Druckwerk%02d]" unit pattern, a
 * key text and the line keys, and each of the four functions only hands one constant to
 * writeSectionFile or readSectionFile. Both constants carry the same unit pattern and line keys,
 * so they differ only in extension, template name, template place and the key texts that print the
 * StepValue row.
 */
#include "formats/eltromat_sections.h"

#include "formats/key_texts.h"

namespace kestavo::formats {

const SectionFileFormat kEltromatElt{.extension = ".ELT",
                                     .templateName = kEltromatEltTemplateName,
                                     .templatePlace = TemplatePlace::kInFolder,
                                     .unitSection = "[Druckwerk%02d]",
                                     .keyText = &pq0KeyText,
                                     .unusedKeyText = kPq0UnusedKeyText,
                                     .colourKey = "ColorName : ",
                                     .sideKey = "Side : ",
                                     .ductorKey = "Ductor : ",
                                     .keysKey = "StepValue : ",
                                     .colourCodeKey = "ColorCodeIndex : "};

// templatePlace is left at its default here, which is what separates where the two templates are
// looked for; if it is set, it must stand between templateName and unitSection, since designated
// initializers follow member order.
const SectionFileFormat kEltromatDb{.extension = ".db",
                                    .templateName = kEltromatDbTemplateName,
                                    .unitSection = "[Druckwerk%02d]",
                                    .keyText = &eltromatDbKeyText,
                                    .unusedKeyText = kEltromatDbUnusedKeyText,
                                    .colourKey = "ColorName : ",
                                    .sideKey = "Side : ",
                                    .ductorKey = "Ductor : ",
                                    .keysKey = "StepValue : ",
                                    .colourCodeKey = "ColorCodeIndex : "};

// Each wrapper returns the shared function's result unchanged, so every failure and log line comes
// from writeSectionFile or readSectionFile.
bool writeEltromatElt(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kEltromatElt, sendJob);
}
bool readEltromatElt(const ConversionContext& context, std::string_view pressFile,
                     jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kEltromatElt, pressFile, readbackJob);
}
bool writeEltromatDb(const ConversionContext& context, const jobs::InkKeyJob& sendJob) {
  return writeSectionFile(context, kEltromatDb, sendJob);
}
bool readEltromatDb(const ConversionContext& context, std::string_view pressFile,
                    jobs::InkKeyJob& readbackJob) {
  return readSectionFile(context, kEltromatDb, pressFile, readbackJob);
}

}  // namespace kestavo::formats
