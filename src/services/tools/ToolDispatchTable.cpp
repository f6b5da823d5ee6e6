#include "services/tools/ToolDispatchTable.h"

#include "services/tools/ToolDispatcher.h"

#include <QHash>

namespace ToolExecutor {

namespace {

// Each row: the main name first, then its alternative names.
const QList<QStringList>& table()
{
    static const QList<QStringList> rows = [] {
        const char* const raw[][4] = {
            // files, shell and code search
            {"run_terminal"}, {"read_file"}, {"write_file"}, {"edit_file"}, {"list_directory"},
            {"create_directory"}, {"delete_path"}, {"copy_file", "copy_path"}, {"move_file", "move_path"},
            {"rename_file", "rename_path"}, {"open_item", "open_path"}, {"search_files"},
            {"semantic_search", "codebase_search"}, {"reindex_codebase"}, {"glob_files"},
            {"index_repo", "repo_index"}, {"review_pull_request", "bugbot_review"},
            // projects, builds, Xcode and documentation
            {"scaffold_project"}, {"build_project"}, {"run_project_tests", "test_project"}, {"open_xcode"},
            {"launch_mac_app"}, {"xcode_run"}, {"xcode_fix_signing"}, {"fix_web_browser"},
            {"xcode_parse_build_log"}, {"generate_project_pdf"}, {"generate_project_docs"}, {"backup_project"},
            {"restore_project_backup"},
            // media, games, 3D printing and Windows ports
            {"analyze_image", "read_image", "vision_analyze"}, {"generate_image"}, {"generate_video"},
            {"generate_3d"}, {"create_story_video"}, {"upload_to_social"}, {"scaffold_3d_game"}, {"build_game"},
            {"add_game_level"}, {"scaffold_rom_studio"}, {"build_rom"}, {"run_rom"}, {"debug_rom"}, {"import_rom"},
            {"generate_stl", "generate_3d_print"}, {"deploy_windows_port"}, {"build_windows_project"},
            {"run_windows_project"}, {"stop_windows_project"}, {"build_windows_setup"},
            // devices, network and servers
            {"ssh_run"}, {"resolve_ssh_profile", "ssh_profile"}, {"scan_network", "network_scan"},
            {"list_serial_ports"}, {"serial_write"}, {"serial_read"}, {"http_device", "curl_request"},
            {"probe_device", "probe_esp"}, {"scaffold_mock_server"}, {"install_cron"}, {"list_cron"},
            {"scaffold_web_spider", "web_spider"}, {"check_apache"}, {"firewall_status"}, {"deploy_web_fix"},
            {"vadudev_ozu", "server_clone_ops"},
            // the built-in browser
            {"browser_navigate", "browser_open"}, {"browser_snapshot"}, {"browser_click"}, {"browser_fill"},
            {"browser_press"}, {"browser_wait"}, {"browser_inspect"}, {"browser_audit", "browser_inspect_page"},
            {"browser_query", "browser_dom_query"}, {"browser_measure"}, {"browser_fix_suggest", "browser_repair_audit"},
            // MCP servers, web search and calculators
            {"mcp_list_tools"}, {"mcp_call_tool"}, {"web_search"}, {"compute", "calculate"},
            {"mars_mission_plan", "compute_mars_transfer"},
        };
        QList<QStringList> result;
        for (const auto& row : raw) {
            QStringList names;
            for (const char* name : row) {
                if (name)
                    names.append(QString::fromLatin1(name));
            }
            result.append(names);
        }
        return result;
    }();
    return rows;
}

const QHash<QString, QString>& mainNames()
{
    static const QHash<QString, QString> names = [] {
        QHash<QString, QString> map;
        for (const QStringList& row : table()) {
            for (const QString& name : row)
                map.insert(name, row.first());
        }
        return map;
    }();
    return names;
}

} // namespace

std::optional<QString> mainToolName(const QString& name)
{
    const auto it = mainNames().constFind(name);
    return it == mainNames().constEnd() ? std::nullopt : std::optional<QString>(*it);
}

const QList<QStringList>& acceptedNameRows()
{
    return table();
}

QStringList acceptedToolNames()
{
    QStringList names;
    for (const QStringList& row : table())
        names.append(row);
    return names;
}

bool isKnownTool(const QString& name)
{
    return mainNames().contains(name);
}

} // namespace ToolExecutor
