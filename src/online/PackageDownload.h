#ifndef PACKAGE_DOWNLOAD_H
#define PACKAGE_DOWNLOAD_H

// One HTTP/1.0 GET, polled once per update: a page whose links are
// collected, or a zip saved into the packages folder. The server is another
// machine: the saved name is checked, the header and a page are bounded, the
// announced length is checked against the free space, and a file becomes a
// package only when every byte came and it passes the pack check; until then
// it is "<name>.part" and any failure removes it.

#include "core/global.h"
#include "online/NetSocket.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RageFile;

class PackageDownload
{
public:
	enum
	{
		MAX_HEADER = 16 * 1024,
		MAX_PAGE = 1024 * 1024,
	};
	static constexpr double IDLE_SECONDS = 30;
	static constexpr int64_t MAX_PACKAGE = 2147483647; // the zip reader's sizes are int

	explicit PackageDownload( const CStdString &sFolder = "Packages/" );
	~PackageDownload();
	PackageDownload( const PackageDownload & ) = delete;
	PackageDownload &operator=( const PackageDownload & ) = delete;

	// The check a finished package must pass before it is kept (the user
	// packs' own, but for the group-folder rule); unset: none.
	typedef std::function<bool( const CStdString &sPath, CStdString &sError )> PackCheckFn;
	static void SetPackCheckFn( PackCheckFn fn );

	// Starts fetching; false with the status saying why when it cannot.
	bool Fetch( const CStdString &sURL );
	// Reads what arrived and moves the transfer on.
	void Update();
	// Ends a transfer as failed (status "Failed."), removing its file.
	void Cancel();

	// The bytes of a response as if they had arrived, and the end of the
	// connection (for tests of the parsing without a server).
	void FeedForTest( const std::string &sBytes );
	void CloseForTest();

	bool IsDownloading() const { return m_bDownloading; }
	bool IsHeaderReceived() const { return m_bHeaderReceived; }
	const CStdString &GetStatus() const { return m_sStatus; }
	void SetStatus( const CStdString &s ) { m_sStatus = s; }
	int64_t GetBytesReceived() const { return m_iBytesReceived; }
	int64_t GetTotalLength() const { return m_iTotalLength; }
	float GetProgress() const { return m_iTotalLength >= 1 ? float( double( m_iBytesReceived ) / m_iTotalLength ) : 0.f; }
	int GetResponseCode() const { return m_iResponseCode; }
	const CStdString &GetBaseAddress() const { return m_sBaseAddress; }

	// Links of the last page: addresses and titles, starting with
	// (" ", "--Visit URL--").
	std::vector<CStdString> m_asLinkAddresses, m_asLinkTitles;

	static CStdString StripQuotes( const CStdString &s );
	static CStdString EscapePath( const CStdString &sPath );
	static bool IsSafeFileName( const CStdString &sName );

private:
	void ResetLinks();
	void BeginTransfer( bool bTestFeed );
	bool ParseHeader();
	void TakeBody();
	void Finish();
	void Fail( const CStdString &sStatus, const CStdString &sReason );
	void CloseAndRemovePart();
	void ParseLinks();
	int64_t FreeBytes() const;

	CStdString m_sFolder;
	NetSocket m_Socket;
	bool m_bDownloading = false, m_bHeaderReceived = false, m_bSaving = false, m_bTestFeed = false;
	std::unique_ptr<RageFile> m_pFile;
	CStdString m_sFileName, m_sBaseAddress;
	int m_iResponseCode = 0;
	CStdString m_sResponseText;
	int64_t m_iTotalLength = -1, m_iBytesReceived = 0;
	std::string m_sBuffer, m_sPage;
	CStdString m_sStatus;
	double m_fLastByte = 0;
};

#endif
