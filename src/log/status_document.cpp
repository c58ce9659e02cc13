#include "log/status_document.h"

#include "platform/text.h"
#include "xml/xml_node.h"

namespace kestavo::log {
namespace {

constexpr char kDeclaration[] = "<?xml version='1.0' encoding='utf-8'?>";

std::string rootTemplate() {
  return std::string("<JMF SenderID='Color Measurement System' Version='1.3' xmlns='") +
         kJdfNamespace + "' xmlns:olvar='" + kOlvarNamespace + "'></JMF>";
}

}  // namespace

std::string statusDocument(const StatusEntries& entries, const platform::CalendarTime& utcTime) {
  xml::XmlNode root;
  // A parse options object of our own, so the fixed template never touches the error
  // record that the process-wide defaults keep.
  xml::XmlParseOptions parseOptions;
  root.load(rootTemplate(), parseOptions);

  xml::XmlNode* command = root.addChild("Command");
  command->addAttribute("ID", "cmd.1");
  command->addAttribute("Type", "Resource");
  command->addAttribute("Time", platform::cformat("%d-%d-%dT%d:%d:%dGMT", utcTime.year,
                                                  utcTime.month, utcTime.day, utcTime.hour,
                                                  utcTime.minute, utcTime.second));
  xml::XmlNode* status = command->addChild("olvar:command");
  for (const auto& [name, value] : entries) status->addAttribute(name, value);

  return kDeclaration + root.print();
}

}  // namespace kestavo::log
