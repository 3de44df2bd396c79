#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// A package repository on 127.0.0.1 for tests and the demo. It speaks the
// repository's form (one multipart POST to "/repo/index.php" per request,
// JSON answers with "code", "errorText" and "result") over HTTP/1.1 and keeps
// its tables in memory:
//   - any table name as act: "list" = 1 lists its rows, "delete" = 1 with
//     "id" removes one, otherwise the fields insert a row or, with an
//     existing "id", update it; the answer's result is the row;
//   - "fileUpload": stores the file part as a row of "files" (package_id,
//     version, changelog, name, ext, size, and the same as filename and
//     size_bytes) found by "package_id" or by
//     "package_name" in the table "packages";
//   - "fileDownload": the stored bytes of the file with that "id";
//   - "packageListUser": {"packages": [...]} built from "packages", the
//     newest "files" row of each and "packages_dependencies" (source_id,
//     dependent_id).
// Every request needs the configured e-mail and password; a wrong one is
// answered with code 0 and an error text. Every request's parts are
// recorded in order. Switches make it fail the ways a real server does.
class RepositoryTestServer
{
public:
    enum class Failure {
        None,
        CloseWithoutAnswer, // the connection is closed before any answer
        ResetMidBody,       // the connection is reset halfway through the body
        NotJson,            // an HTML page instead of JSON
        JsonArray,          // valid JSON, but an array
        CodeTextZero,       // "code" is the text "0"
        EmptyDownload,      // a download answered with an empty body
        Http500,            // status 500
        SlowLargeDownload,  // a large download that stops halfway until release()
        ReverseOrder,       // the first request waits for release(), later ones answer at once
        Hold,               // every request waits for release()
        NoticeBeforeJson,   // a PHP notice printed before the whole JSON answer
        CodeOneNoResult,    // "code" 1 and a null "result"
    };

    struct Part
    {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string body;
    };
    struct Request
    {
        std::vector<Part> parts;
        // The body of the first part with that name, empty when none.
        std::string field(const std::string &name) const;
        bool has(const std::string &name) const;
        std::vector<std::string> names() const;
    };

    enum class Transport { Http, Https };

    // Https serves a fresh self-signed certificate for 127.0.0.1, which
    // clients trust only when given certificatePem(). Port 0 takes a free
    // one; a port that cannot be had leaves the server not listening.
    explicit RepositoryTestServer(Transport transport = Transport::Http, int port = 0);
    ~RepositoryTestServer();
    RepositoryTestServer(const RepositoryTestServer &) = delete;
    RepositoryTestServer &operator=(const RepositoryTestServer &) = delete;

    bool isListening() const { return m_port > 0; }
    int port() const { return m_port; }
    std::string baseUrl() const;
    // The server's certificate in PEM form (empty for plain HTTP).
    std::string certificatePem() const { return m_certificatePem; }

    void setCredentials(const std::string &email, const std::string &password);
    // Holds until set to None again.
    void setFailure(Failure failure);
    // Lets held requests and a stalled download go on.
    void release();
    // How many requests are waiting for release().
    int heldCount() const;

    // Bytes of the slow large download. Set by the test's thread while the
    // server's thread runs, hence atomic.
    std::atomic<std::size_t> largeDownloadSize{4 * 1024 * 1024};
    // Bytes of it handed to the connection so far.
    std::atomic<std::size_t> largeDownloadSent{0};
    // A row save answers with the row's id alone, as the administrators'
    // repository does, instead of the whole row.
    std::atomic<bool> saveAnswersId{false};

    std::vector<Request> requests() const;
    // Adds a row to a table directly; returns its id.
    int addRow(const std::string &table, const std::map<std::string, std::string> &fields);
    // Stores a file for a package as an upload would; returns its id.
    int addFile(int packageId, const std::string &version, const std::string &name,
                const std::string &bytes);
    std::string fileBytes(int id) const;

private:
    struct State;

    void handle(const httplib::Request &request, httplib::Response &response, Request recorded);
    void waitForRelease(std::unique_lock<std::mutex> &lock);

    std::unique_ptr<httplib::Server> m_server;
    std::unique_ptr<State> m_state;
    std::thread m_thread;
    int m_port = -1;
    bool m_https = false;
    std::string m_certificatePem;
};
