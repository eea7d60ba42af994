// The play guide: the bytes as "readme.dat", then every topic shown, the next-topic walk and a
// look-up of each title.
#include <string>

#include "fuzz_support.h"
#include "ui/help_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static HelpLibrary* help = new HelpLibrary();
    help->Parse(fuzz::Text(data, size), "PLAY GUIDE");
    for (int i = -1; i <= help->TopicCount(); ++i) {
        help->ShowTopic(i);
        help->ShowNextTopic();
        if (const HelpTopic* topic = help->Topic(i)) help->FindTopic(topic->title);
    }
    return 0;
}
