/*
 * Checks the compiled Korvex schema against hand-written tables, then checks how its messages
 * behave on raw bytes. The first three tests walk the descriptors reached through schema() and
 * compare names, numbers, types and method paths, so a renumbered field or a renamed method fails
 * here. The later tests parse short byte strings, in which each field starts with a key of (number
 * << 3) | wire type. One of them passes its message on to tagValueToTTag. The tests share no state
 * and can run in any order.
 */
#include "orlanthe/proto/Korvex.grpc.pb.h"
#include "orlanthe/protocol/tagvalueconversions.h"

#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>

#include <sstream>

namespace proto = korvex::scadaserver::proto;
namespace pb = google::protobuf;

namespace {

const pb::FileDescriptor *schema()
{
    return proto::TagValue::descriptor()->file();
}

// "name=number:type" per field, "repeated " before repeated ones.
std::string fieldsOf(const pb::Descriptor *message)
{
    std::ostringstream out;
    // field(i) follows declaration order, not field numbers, so moving a field within its message
    // changes the text even when the encoding stays the same.
    for (int i = 0; i < message->field_count(); ++i) {
        const pb::FieldDescriptor *f = message->field(i);
        if (i)
            out << ' ';
        if (f->is_repeated())
            out << "repeated ";
        // Message and enum fields give the bare type name without the package; scalars give the
        // proto keyword, so the first field of TagValue becomes "unique=1:int32".
        out << f->name() << '=' << f->number() << ':'
            << (f->message_type() ? f->message_type()->name()
                                  : f->enum_type() ? f->enum_type()->name() : f->type_name());
        // The text cannot show presence: a scalar marked optional would read the same as a plain
        // one. Message fields always have presence and are exempt. EXPECT does not leave the
        // helper, which must still return a string.
        EXPECT_FALSE(f->has_presence() && !f->message_type()) << f->full_name() << " must be a plain proto3 field";
    }
    return out.str();
}

} // namespace

TEST(ProtocolSchema, MessagesInFileOrderWithTheirFields)
{
    // Rows must stand in the schema's own order, because they are matched by index and not by
    // name. An empty string means a message without fields.
    const std::pair<const char *, const char *> messages[] = {
        {"SetKorvexStateRequest", "status=1:ScadaStatus"},
        {"StatusRequest", ""},
        {"StatusReply", "status=1:ScadaStatus"},
        {"HelloRequest", "name=1:string"},
        {"HelloReply", "message=1:string"},
        {"TagValue", "unique=1:int32 type=2:TagValueType value=3:string quality=4:int32 timestamp_us=5:int64 "
                     "address=6:int32 name=7:string time_invalid=8:bool"},
        {"GetTagsRequest", "repeated unique_ids=1:int32 include_metadata=2:bool"},
        {"GetTagsResponse", "repeated tags=1:TagValue success=2:bool error_message=3:string"},
        {"SetTagsRequest", "repeated tags=1:TagValue"},
        {"SetTagsResponse", "success=1:bool error_message=2:string repeated failed_unique_ids=3:int32"},
        {"SubscribeTagsRequest", "repeated unique_ids=1:int32 send_initial_values=2:bool update_interval_ms=3:int32"},
        {"TagsUpdate", "repeated tags=1:TagValue server_timestamp_us=2:int64"},
        {"RedundanceStatusRequest", ""},
        {"RedundanceStatusReply", "is_master=1:bool"},
        {"GetVersionRequest", ""},
        {"GetVersionResponse", "version=1:string build_date=2:string"},
    };
    const pb::FileDescriptor *file = schema();
    EXPECT_EQ(file->package(), "korvex.scadaserver.proto");
    EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    EXPECT_EQ(file->dependency_count(), 0);
    // This must be an ASSERT: the loop below indexes messages by the file's count and would run
    // past the table if the schema had more.
    ASSERT_EQ(file->message_type_count(), int(std::size(messages)));
    for (int i = 0; i < file->message_type_count(); ++i) {
        EXPECT_EQ(file->message_type(i)->name(), messages[i].first);
        EXPECT_EQ(fieldsOf(file->message_type(i)), messages[i].second) << messages[i].first;
    }
}

TEST(ProtocolSchema, EnumValuesInDeclarationOrder)
{
    const std::pair<const char *, const char *> enums[] = {
        {"ScadaStatus", "ScadaStop=0 ScadaStart=1 ScadaPause=2 ScadaInvalide=3"},
        {"TagValueType", "TYPE_UNKNOWN=0 TYPE_BOOL=1 TYPE_INT8=2 TYPE_UINT8=3 TYPE_INT16=4 TYPE_UINT16=5 "
                         "TYPE_INT32=6 TYPE_UINT32=7 TYPE_INT64=8 TYPE_UINT64=9 TYPE_FLOAT32=10 "
                         "TYPE_FLOAT64=11 TYPE_STRING=12"},
        {"TagQuality", "QUALITY_BAD=0 QUALITY_UNCERTAIN=64 QUALITY_GOOD=192 QUALITY_CONFIG_ERROR=4 "
                       "QUALITY_NOT_CONNECTED=8 QUALITY_DEVICE_FAILURE=12 QUALITY_SENSOR_FAILURE=16 "
                       "QUALITY_LAST_KNOWN=20 QUALITY_COMM_FAILURE=24 QUALITY_OUT_OF_SERVICE=28 "
                       "QUALITY_WAITING_INIT=32 QUALITY_LAST_USABLE=68 QUALITY_SENSOR_CAL=80 "
                       "QUALITY_EGU_EXCEEDED=84 QUALITY_SUB_NORMAL=88 QUALITY_LOCAL_OVERRIDE=216 "
                       "QUALITY_MANUAL_BAD=256 QUALITY_MANUAL_GOOD=448 QUALITY_OVERFLOW=512 "
                       "QUALITY_NON_TOPICAL=1024 QUALITY_PERSISTENT_WAIT=2048 QUALITY_TELECONTROL_OK=8192 "
                       "QUALITY_TELECONTROL_FAIL=16384"},
    };
    const pb::FileDescriptor *file = schema();
    ASSERT_EQ(file->enum_type_count(), int(std::size(enums)));
    for (const auto &e : enums) {
        // Enums are looked up by name, so their order in the file is free. The equal count above
        // and one hit per distinct name rule out an extra enum.
        const pb::EnumDescriptor *d = file->FindEnumTypeByName(e.first);
        ASSERT_NE(d, nullptr) << e.first;
        std::ostringstream values;
        for (int i = 0; i < d->value_count(); ++i)
            values << (i ? " " : "") << d->value(i)->name() << '=' << d->value(i)->number();
        EXPECT_EQ(values.str(), e.second);
    }
}

TEST(ProtocolSchema, ServicesAndMethodPaths)
{
    // Paths have the form /package.Service/Method, which gRPC uses to pick the handler.
    // SetRandomTags has the same request and response types as SetTags, so only the path tells
    // them apart.
    const struct
    {
        const char *path;
        const char *request;
        const char *response;
        bool streams;
    } methods[] = {
        {"/korvex.scadaserver.proto.KorvexManagerService/Status", "StatusRequest", "StatusReply", false},
        {"/korvex.scadaserver.proto.KorvexManagerService/SetKorvexState", "SetKorvexStateRequest", "StatusReply", false},
        {"/korvex.scadaserver.proto.KorvexManagerService/SayHello", "HelloRequest", "HelloReply", false},
        {"/korvex.scadaserver.proto.KorvexManagerService/GetVersion", "GetVersionRequest", "GetVersionResponse", false},
        {"/korvex.scadaserver.proto.TagSyncService/GetTags", "GetTagsRequest", "GetTagsResponse", false},
        {"/korvex.scadaserver.proto.TagSyncService/SetTags", "SetTagsRequest", "SetTagsResponse", false},
        {"/korvex.scadaserver.proto.TagSyncService/SetRandomTags", "SetTagsRequest", "SetTagsResponse", false},
        {"/korvex.scadaserver.proto.TagSyncService/SubscribeTags", "SubscribeTagsRequest", "TagsUpdate", true},
        {"/korvex.scadaserver.proto.TagSyncService/GetRedundanceStatus", "RedundanceStatusRequest",
         "RedundanceStatusReply", false},
    };
    const pb::FileDescriptor *file = schema();
    ASSERT_EQ(file->service_count(), 2);
    // Runs on across both services, so the table lists all methods of the first service before
    // those of the second.
    int index = 0;
    for (int s = 0; s < file->service_count(); ++s) {
        const pb::ServiceDescriptor *service = file->service(s);
        for (int m = 0; m < service->method_count(); ++m, ++index) {
            ASSERT_LT(index, int(std::size(methods)));
            const pb::MethodDescriptor *method = service->method(m);
            EXPECT_EQ("/" + service->full_name() + "/" + method->name(), methods[index].path);
            EXPECT_EQ(method->input_type()->name(), methods[index].request);
            EXPECT_EQ(method->output_type()->name(), methods[index].response);
            EXPECT_FALSE(method->client_streaming());
            EXPECT_EQ(method->server_streaming(), methods[index].streams) << methods[index].path;
        }
    }
    EXPECT_EQ(index, int(std::size(methods)));
}

TEST(ProtocolSchema, EmptyUpdateParsesToAnEmptyBatch)
{
    proto::TagsUpdate sent;
    sent.set_server_timestamp_us(5);
    proto::TagsUpdate got;
    ASSERT_TRUE(got.ParseFromString(sent.SerializeAsString()));
    EXPECT_EQ(got.tags_size(), 0);
    // Zero bytes are a valid message with its fields at their defaults. ParseFromString clears got
    // first, so nothing from the earlier parse remains.
    ASSERT_TRUE(got.ParseFromString(std::string()));
    EXPECT_EQ(got.tags_size(), 0);
}

TEST(ProtocolSchema, RepeatedNumbersPackedAndUnpacked)
{
    proto::SubscribeTagsRequest sent;
    sent.add_unique_ids(5);
    sent.add_unique_ids(7);
    // Field 1, length-delimited, two one-byte varints: the packed form.
    EXPECT_EQ(sent.SerializeAsString().substr(0, 4), std::string("\x0A\x02\x05\x07", 4));

    // Another writer's unpacked form: field 1 as two separate varints.
    proto::SubscribeTagsRequest got;
    // 08 is the key of field 1 as a varint, given twice for 5 and 7; 10 01 sets field 2 to true
    // and 18 64 sets field 3 to 100.
    ASSERT_TRUE(got.ParseFromString(std::string("\x08\x05\x08\x07\x10\x01\x18\x64", 8)));
    ASSERT_EQ(got.unique_ids_size(), 2);
    EXPECT_EQ(got.unique_ids(0), 5);
    EXPECT_EQ(got.unique_ids(1), 7);
    EXPECT_TRUE(got.send_initial_values());
    EXPECT_EQ(got.update_interval_ms(), 100);
}

TEST(ProtocolSchema, UndeclaredTypeNumberParsesAndGivesUndefined)
{
    // unique 3, type 99, value "12"
    proto::TagValue got;
    // 10 63 puts 99 into the type field; proto3 enums are open, so the number is kept. The literal
    // is split before "12" because those digits would otherwise join the \x02 escape.
    ASSERT_TRUE(got.ParseFromString(std::string("\x08\x03\x10\x63\x1A\x02" "12", 8)));
    EXPECT_EQ(int(got.type()), 99);
    Korvex::TTag tag;
    Korvex::tagValueToTTag(got, tag);
    EXPECT_EQ(tag.uid, 3u);
    EXPECT_EQ(tag.value.type(), SVT_UNDEFINED);
    EXPECT_EQ(tag.valueType, 16u);
}

TEST(ProtocolSchema, InvalidUtf8TextFailsToParse)
{
    proto::TagValue got;
    // FF cannot occur in UTF-8. Proto3 string fields are checked while parsing, so one bad byte
    // fails the whole message, not just that field.
    EXPECT_FALSE(got.ParseFromString(std::string("\x1A\x01\xFF", 3)));
    proto::GetVersionResponse version;
    EXPECT_FALSE(version.ParseFromString(std::string("\x0A\x02\xC3\x28", 4)));
}

TEST(ProtocolSchema, UndeclaredFieldsSurviveARoundTrip)
{
    // unique 1, then field 99 as a varint 5
    const std::string bytes("\x08\x01\x98\x06\x05", 5);
    proto::TagValue got;
    // The key of field 99 is 99 << 3 = 792, as a varint 98 06: the low seven bits 0x18 with the
    // continuation bit, then 6.
    ASSERT_TRUE(got.ParseFromString(bytes));
    EXPECT_EQ(got.unique(), 1);
    // Unknown fields are kept and written after the known ones, so the input has field 99 last to
    // come back byte for byte.
    EXPECT_EQ(got.SerializeAsString(), bytes);
}

TEST(ProtocolSchema, TruncatedMessageFailsToParse)
{
    proto::TagValue got;
    // 7F announces 127 bytes where three follow. The literal is split because a, b and c are hex
    // digits and would extend the escape.
    EXPECT_FALSE(got.ParseFromString(std::string("\x1A\x7F" "abc", 5))); // length beyond the bytes
    EXPECT_FALSE(got.ParseFromString(std::string("\x08", 1)));            // varint cut short
}
