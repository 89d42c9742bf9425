#ifndef SCREEN_JX_ONLINE_LOGIN_H
#define SCREEN_JX_ONLINE_LOGIN_H

// The log-in to an online service: each enabled player picks a local profile
// and types a password. Only the password's MD5 hash (salted when the
// service gave a salt) leaves the machine, and no copy of the password or
// its hash is kept once the log-in is sent.

#include "core/global.h"
#include "menus/ScreenOptions.h"

class ScreenJXOnlineLogin: public ScreenOptions
{
public:
	explicit ScreenJXOnlineLogin( const CStdString &sName );
	~ScreenJXOnlineLogin() override;
	void Init() override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	// For tests: the player being logged in.
	int GetPlayer() const { return m_iPlayer; }
	// The hash the service is sent: MD5 in upper-case hex, and with a salt,
	// that hash with the salt in decimal ("%d") hashed again.
	static CStdString PasswordHash( const CStdString &sPassword, uint32_t iSalt );

protected:
	void ImportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void ExportOptions( int iRow, const std::vector<PlayerNumber> &vpns ) override;
	void GoToNextScreen() override;
	void GoToPrevScreen() override;

private:
	void AskPassword( const CStdString &sReason );
	void SendLogin();
	CStdString PlayerDisplayName( int iPlayer ) const;

	int m_iPlayer = 0;
	bool m_bNoProfiles = false;
};

#endif
