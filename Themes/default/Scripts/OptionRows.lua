-- OptionRowsWithoutEmptyTheme(lines) gives a screen's option row names
-- without "Theme" when no installed theme can be chosen: the theme list
-- never offers the base theme (nor "fallback" and version-control
-- folders), so with the base theme alone the row would be empty.
function OptionRowsWithoutEmptyTheme( sLines )
	local tNotOffered = { fallback = true, default = true, cvs = true, [".svn"] = true }
	for _, sName in ipairs( THEME:GetThemeNames() ) do
		if not tNotOffered[string.lower( sName )] then
			return sLines
		end
	end
	local s = string.gsub( "," .. sLines .. ",", ",Theme,", "," )
	return string.sub( s, 2, -2 )
end
