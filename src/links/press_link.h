// A connection to the press console that Start opens and Stop closes: the console
// cards, the serial board, the FTP server.
#ifndef KESTAVO_LINKS_PRESS_LINK_H_
#define KESTAVO_LINKS_PRESS_LINK_H_

#include <string>

namespace kestavo::links {

class PressLink {
 public:
  virtual ~PressLink() = default;
  // Answers whether the link is up afterwards.
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;
  // What the operator should know about the link beyond whether it is up; empty when
  // there is nothing.
  virtual std::string warning() const { return {}; }
};

}  // namespace kestavo::links

#endif  // KESTAVO_LINKS_PRESS_LINK_H_
