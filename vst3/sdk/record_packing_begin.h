// Opens the packing of the interface's records: 8-byte on 32-bit Windows,
// 16-byte on 64-bit Windows, natural elsewhere. Close with
// record_packing_end.h. No include guard: included around each set of records.
#if defined(_WIN32)
#if defined(_WIN64)
#pragma pack(push, 16)
#else
#pragma pack(push, 8)
#endif
#endif
