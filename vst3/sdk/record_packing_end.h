// Closes record_packing_begin.h. No include guard.
#if defined(_WIN32)
#pragma pack(pop)
#endif
