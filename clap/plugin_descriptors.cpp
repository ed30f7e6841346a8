/*
 * Defines the descriptors whose addresses the factory hands out and whose IDs it matches; values
 * are given by position, so their order must follow the fields of clap_plugin_descriptor_t.
 */
#include "plugin_descriptors.h"

#include "product_identity.h"

namespace korvane::clapshell {

const clap_plugin_descriptor_t kStereoDescriptor = {
    CLAP_VERSION_INIT,     product::kClapId,      product::kName,         product::kVendor, "", "", "",
    product::kVersionText, product::kDescription, product::kClapFeatures,
};

const clap_plugin_descriptor_t kMonoDescriptor = {
    CLAP_VERSION_INIT,     product::kClapMonoId,      product::kMonoName,         product::kVendor, "", "", "",
    product::kVersionText, product::kMonoDescription, product::kClapMonoFeatures,
};

}  // namespace korvane::clapshell
