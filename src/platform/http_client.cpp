#include "platform/http_client.h"

namespace kestavo::platform {

const std::vector<std::string>& httpHeaderBlock() {
  static const std::vector<std::string> block = {
      "Accept: text/*",
      "User-Agent: HttpCall",
      "Accept-Language: en-us, ja",
      "Accept-Charset: shift-jis",
      "Content-Language: ja",
      "Content-Type: text/*; charset=shift-jis",
      "Accept-Charset: ibm-thai",
      "Content-Language: th",
      "Content-Type: text/*; charset=UTF-8",
  };
  return block;
}

}  // namespace kestavo::platform
