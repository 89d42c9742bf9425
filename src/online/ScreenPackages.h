#ifndef SCREEN_PACKAGES_H
#define SCREEN_PACKAGES_H

// The package screen: the zips in "Packages/" on one pane and, when the
// theme allows downloads ("CanDL"), a minimal web browser on the other: a
// typed address or a page's link is fetched, and a link ending in "zip" is
// saved into "Packages/" with a progress bar and a transfer rate.

#include "core/global.h"
#include "engine/ScreenWithMenuElements.h"
#include "actors/BitmapText.h"
#include "online/PackageDownload.h"
#include <algorithm>
#include <vector>

class ScreenPackages: public ScreenWithMenuElements
{
public:
	explicit ScreenPackages( const CStdString &sName );
	~ScreenPackages() override;
	void Init() override;
	void Update( float fDeltaTime ) override;
	void Input( const DeviceInput &DeviceI, InputEventType type, const GameInput &GameI, const MenuInput &MenuI, const StyleInput &StyleI ) override;
	void HandleScreenMessage( ScreenMessage sm ) override;

	void MenuLeft( PlayerNumber pn ) override;
	void MenuRight( PlayerNumber pn ) override { MenuLeft( pn ); }
	void MenuUp( PlayerNumber pn ) override { Move( -1 ); }
	void MenuDown( PlayerNumber pn ) override { Move( +1 ); }
	void MenuStart( PlayerNumber pn ) override;
	void MenuBack( PlayerNumber pn ) override;
	using ScreenWithMenuElements::MenuLeft;
	using ScreenWithMenuElements::MenuRight;
	using ScreenWithMenuElements::MenuUp;
	using ScreenWithMenuElements::MenuDown;
	using ScreenWithMenuElements::MenuStart;
	using ScreenWithMenuElements::MenuBack;

	// For tests and tools.
	const PackageDownload &GetDownload() const { return m_Download; }
	const std::vector<CStdString> &GetPackages() const { return m_asPackages; }
	int GetFocus() const { return m_iFocus; }
	int GetLinkIndex() const { return m_iLink; }
	const BitmapText &GetStatusText() const { return m_textStatus; }

private:
	void Move( int iDir );
	void RefreshPackages();
	void ShowPackages();
	void ShowLinks();
	void ShowProgress();
	void Fetch( const CStdString &sURL );
	void Cancel();
	void TweenOff();
	// Lines N before to N - 1 after the selection, "" outside the list.
	static CStdString Window( const std::vector<CStdString> &as, int iSel, int iN );

	bool m_bCanDL = false;
	int m_iFocus = 0; // 0 packages, 1 web
	std::vector<CStdString> m_asPackages;
	int m_iPackage = 0, m_iLink = 0;
	PackageDownload m_Download;
	int64_t m_iBytesAtLastRate = 0;
	float m_fRateTimer = 0;

	Actor *m_pPackagesBG = nullptr, *m_pWebBG = nullptr, *m_pWebSel = nullptr, *m_pDownloadBG = nullptr, *m_pProgress = nullptr;
	BitmapText m_textPackages, m_textWeb, m_textURL, m_textStatus;
};

#endif
